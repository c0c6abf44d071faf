#pragma once

#include "Binding.h"
#include "FilmRollMetadata.h"
#include "ModelPicker.h"
#include "ObservedQueries.h"
#include "PhotoMetadata.h"
#include "PhotoSelection.h"
#include "QueryBinding.h"
#include "RKCamera.h"

#include <QList>

struct AppContext;

// "Camera": every camera of the catalogue, by make, then model, each shown
// as its make and model. A choice for a roll or photos also clears their
// lens in the same write.
class CameraPicker : public ModelPicker
{
    Q_OBJECT

public:
    CameraPicker(AppContext& context, Binding<std::optional<RKCamera>> selection, QWidget* parent = nullptr);
    // The roll's camera; a choice sets the roll's camera and clears its lens.
    CameraPicker(AppContext& context, const FilmRollMetadata& roll, QWidget* parent = nullptr);
    // The photo's resolved camera; a choice sets the photo's own camera and
    // clears its own lens.
    CameraPicker(AppContext& context, const PhotoMetadata& photo, QWidget* parent = nullptr);
    // The first photo's camera; a choice goes to every photo.
    CameraPicker(AppContext& context, const PhotoSelection& photos, QWidget* parent = nullptr);

    // The same records as stored again: the choice shown and written
    // follows them; the rows, and a list the user has open, stay.
    void setRecords(AppContext& context, const FilmRollMetadata& roll);
    void setRecords(AppContext& context, const PhotoSelection& photos);

    const QList<RKCamera>& cameras() const { return m_cameras->value(); }
    static QString rowText(const RKCamera& camera);

protected:
    void modelChosen(std::optional<qsizetype> index) override;
    std::optional<qsizetype> selectedModel() const override;

private:
    void showCameras();

    Binding<std::optional<RKCamera>> m_selection;
    QueryBinding<RKCamera::Query>* m_cameras;
};
