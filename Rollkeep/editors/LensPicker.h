#pragma once

#include "Binding.h"
#include "FilmRollMetadata.h"
#include "ModelPicker.h"
#include "ObservedQueries.h"
#include "PhotoMetadata.h"
#include "PhotoSelection.h"
#include "QueryBinding.h"
#include "RKCamera.h"
#include "RKLens.h"

#include <QList>

struct AppContext;

// "Lens": the lenses linked to one camera, by make, then model, each shown
// as its model. Without a camera, or for a camera with no linked lens, the
// list is empty and the whole picker is disabled.
class LensPicker : public ModelPicker
{
    Q_OBJECT

public:
    LensPicker(AppContext& context, Binding<std::optional<RKLens>> selection, std::optional<RKCamera> camera,
        QWidget* parent = nullptr);
    // The roll's lens among its camera's lenses.
    LensPicker(AppContext& context, const FilmRollMetadata& roll, QWidget* parent = nullptr);
    // The photo's resolved lens among its resolved camera's lenses.
    LensPicker(AppContext& context, const PhotoMetadata& photo, QWidget* parent = nullptr);
    // The first photo's lens among the first photo's camera's lenses.
    LensPicker(AppContext& context, const PhotoSelection& photos, QWidget* parent = nullptr);

    // The same records as stored again: the choice shown and written
    // follows them, among their camera's lenses; the rows, and a list the user has open, stay.
    void setRecords(AppContext& context, const FilmRollMetadata& roll);
    void setRecords(AppContext& context, const PhotoSelection& photos);

    const std::optional<RKCamera>& camera() const { return m_lenses->query().camera; }
    // The host's answer to another camera: the list is the new camera's.
    void setCamera(const std::optional<RKCamera>& camera);
    const QList<RKLens>& lenses() const { return m_lenses->value(); }

protected:
    void modelChosen(std::optional<qsizetype> index) override;
    std::optional<qsizetype> selectedModel() const override;

private:
    void showLenses();

    Binding<std::optional<RKLens>> m_selection;
    QueryBinding<RKLens::Query>* m_lenses;
};
