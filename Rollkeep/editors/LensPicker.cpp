/*
 * Offers the lenses of one camera and reads and writes the choice through a binding. A query on
 * the camera supplies the rows, in the order of its result, so a row's index is also the lens's
 * index in lenses(). The roll, photo and selection constructors differ only in the binding and the
 * camera they pass to the first one.
 */
#include "LensPicker.h"

#include "AppContext.h"
#include "FilmRollMetadataBindings.h"
#include "LensLabel.h"
#include "PhotoMetadataBindings.h"
#include "PhotoSelectionBindings.h"
#include "StoredBinding.h"

LensPicker::LensPicker(AppContext& context, Binding<std::optional<RKLens>> selection,
    std::optional<RKCamera> camera, QWidget* parent)
    : ModelPicker(tr("Lens"), parent)
    , m_selection(std::move(selection))
    , m_lenses(new QueryBinding<RKLens::Query>(context.database, { std::move(camera), true }, this))
{
    setToolTip(tr("The default lens for this roll"));
    connect(m_lenses, &QueryBindingBase::resultDelivered, this, &LensPicker::showLenses);
    // Shows what the query holds already, without waiting for its next delivery.
    showLenses();
}

LensPicker::LensPicker(AppContext& context, const FilmRollMetadata& roll, QWidget* parent)
    : LensPicker(context, storedBinding(FilmRollMetadataBindings::lens(roll, context.database)), roll.camera, parent)
{ }

LensPicker::LensPicker(AppContext& context, const PhotoMetadata& photo, QWidget* parent)
    : LensPicker(
        context, storedBinding(PhotoMetadataBindings::lens(photo, context.database)), photo.camera, parent)
{ }

LensPicker::LensPicker(AppContext& context, const PhotoSelection& photos, QWidget* parent)
    : LensPicker(context, PhotoSelectionBindings::lens(photos, context.database),
        photos.first() ? photos.first()->camera : std::nullopt, parent)
{ }

void LensPicker::setRecords(AppContext& context, const FilmRollMetadata& roll)
{
    // The binding is replaced first, so that rows redrawn for another camera already select from
    // the new roll. If the camera is the same no rows are redrawn, and the selectModel call at the
    // end brings the choice up to date.
    m_selection = storedBinding(FilmRollMetadataBindings::lens(roll, context.database));
    setCamera(roll.camera);
    selectModel(selectedModel());
}

void LensPicker::setRecords(AppContext& context, const PhotoSelection& photos)
{
    m_selection = PhotoSelectionBindings::lens(photos, context.database);
    // A selection without photos has no first photo and therefore no camera, which leaves the list
    // empty.
    setCamera(photos.first() ? photos.first()->camera : std::nullopt);
    selectModel(selectedModel());
}

void LensPicker::setCamera(const std::optional<RKCamera>& camera)
{
    // The same camera keeps the rows (and an open list) as they are.
    m_lenses->setQuery({ camera, true });
}

void LensPicker::showLenses()
{
    QStringList texts;
    for (const RKLens& lens : lenses())
        texts << LensLabel(lens).title();
    setModelRows(texts, selectedModel());
    setEnabled(!lenses().isEmpty());
}

void LensPicker::modelChosen(std::optional<qsizetype> index)
{
    // No index means that no lens was chosen, and clears the stored one.
    m_selection.set(index ? std::optional<RKLens>(lenses().at(*index)) : std::nullopt);
}

std::optional<qsizetype> LensPicker::selectedModel() const
{
    const std::optional<RKLens> selected = m_selection.get();
    if (!selected)
        return std::nullopt;
    return lenses().indexOf(*selected);
}
