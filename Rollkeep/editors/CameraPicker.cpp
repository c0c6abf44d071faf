/*
 * Joins a live camera query to a selection binding and feeds both to the row list of ModelPicker.
 * Each query result rebuilds the rows through showCameras(), and a chosen row goes back through
 * modelChosen() to the binding. Rows and cameras() share one order, so a row index is also a
 * camera index in both directions.
 */
#include "CameraPicker.h"

#include "AppContext.h"
#include "FilmRollMetadataBindings.h"
#include "PhotoMetadataBindings.h"
#include "PhotoSelectionBindings.h"
#include "StoredBinding.h"

CameraPicker::CameraPicker(AppContext& context, Binding<std::optional<RKCamera>> selection, QWidget* parent)
    : ModelPicker(tr("Camera"), parent)
    , m_selection(std::move(selection))
    , m_cameras(new QueryBinding<RKCamera::Query>(context.database, {}, this))
{
    connect(m_cameras, &QueryBindingBase::resultDelivered, this, &CameraPicker::showCameras);
    // Fills the rows from what the query holds now, as the connection above only brings results
    // delivered after it was made.
    showCameras();
}

CameraPicker::CameraPicker(AppContext& context, const FilmRollMetadata& roll, QWidget* parent)
    : CameraPicker(context, storedBinding(FilmRollMetadataBindings::camera(roll, context.database)), parent)
{ }

CameraPicker::CameraPicker(AppContext& context, const PhotoMetadata& photo, QWidget* parent)
    : CameraPicker(context, storedBinding(PhotoMetadataBindings::camera(photo, context.database)), parent)
{ }

CameraPicker::CameraPicker(AppContext& context, const PhotoSelection& photos, QWidget* parent)
    : CameraPicker(context, PhotoSelectionBindings::camera(photos, context.database), parent)
{ }

void CameraPicker::setRecords(AppContext& context, const FilmRollMetadata& roll)
{
    // Replaced before selectModel(), because selectedModel() looks up the camera this binding
    // returns.
    m_selection = storedBinding(FilmRollMetadataBindings::camera(roll, context.database));
    selectModel(selectedModel());
}

void CameraPicker::setRecords(AppContext& context, const PhotoSelection& photos)
{
    m_selection = PhotoSelectionBindings::camera(photos, context.database);
    selectModel(selectedModel());
}

QString CameraPicker::rowText(const RKCamera& camera)
{
    return camera.make + u' ' + camera.model;
}

void CameraPicker::showCameras()
{
    QStringList texts;
    for (const RKCamera& camera : cameras())
        texts << rowText(camera);
    setModelRows(texts, selectedModel());
}

void CameraPicker::modelChosen(std::optional<qsizetype> index)
{
    // No index means no camera, written as an absent value.
    m_selection.set(index ? std::optional<RKCamera>(cameras().at(*index)) : std::nullopt);
}

std::optional<qsizetype> CameraPicker::selectedModel() const
{
    const std::optional<RKCamera> selected = m_selection.get();
    if (!selected)
        return std::nullopt;
    return cameras().indexOf(*selected);
}
