#pragma once

#include "Binding.h"
#include "FilmRollMetadata.h"
#include "ModelPicker.h"
#include "PhotoMetadata.h"
#include "PhotoSelection.h"
#include "RKFilmStock.h"

class FilmList;
struct AppContext;

// "Film Stock": every film stock of the catalogue as a FilmList with the
// manufacturer, ordered by the sortFilmBySpeed setting as it was when the
// picker was made.
class FilmStockPicker : public ModelPicker
{
    Q_OBJECT

public:
    FilmStockPicker(
        AppContext& context, Binding<std::optional<RKFilmStock>> selection, QWidget* parent = nullptr);
    FilmStockPicker(AppContext& context, const FilmRollMetadata& roll, QWidget* parent = nullptr);
    FilmStockPicker(AppContext& context, const PhotoMetadata& photo, QWidget* parent = nullptr);
    // Logs how many photos it sets on every choice.
    FilmStockPicker(AppContext& context, const PhotoSelection& photos, QWidget* parent = nullptr);

    // The same records as stored again: the choice shown and written
    // follows them; the rows, and a list the user has open, stay.
    void setRecords(AppContext& context, const FilmRollMetadata& roll);
    void setRecords(AppContext& context, const PhotoSelection& photos);

    FilmList* filmList() const { return m_films; }

protected:
    void modelChosen(std::optional<qsizetype> index) override;
    std::optional<qsizetype> selectedModel() const override;

private:
    void showFilms();

    Binding<std::optional<RKFilmStock>> m_selection;
    FilmList* m_films;
};
