/*
 * Builds bindings that show one photo's model and write a choice to all the given ids. The
 * overloads taking a PhotoSelection only pull out its first model and ids, then hand over to the
 * overloads that do the work. Camera and lens share modelBinding, which wraps a FieldBinding; film
 * stock has a Binding of its own, with its own held value and error handling.
 */
#include "PhotoSelectionBindings.h"

#include "DatabaseQueue.h"
#include "ModelReference.h"
#include "RowUpdates.h"
#include "StoreLog.h"
#include "StoredBinding.h"

#include <memory>

namespace {

template <typename Model>
std::optional<Model> firstOf(const PhotoSelection& photos, std::optional<Model> PhotoMetadata::*member)
{
    // An empty selection gives nullopt, the same result as a first photo without a model.
    return photos.first() ? (*photos.first()).*member : std::nullopt;
}

template <typename Model>
Binding<std::optional<Model>> modelBinding(const std::optional<Model>& first,
    const QList<std::optional<qint64>>& ids, DatabaseQueue& queue, QList<FilmPhoto::Columns> columns,
    const QString& field)
{
    return storedBinding(FieldBinding<std::optional<Model>>(first, queue,
        [ids, columns](Database& database, const std::optional<Model>& model) {
            // Values must pair with columns one for one. For a camera with id 7, the columns
            // cameraID and lensID get 7 and NULL; for a lens there is one column, so nothing is
            // padded.
            QVariantList values { ModelReference::idOf(model) };
            // The columns after the first are cleared.
            while (values.size() < columns.size())
                values << QVariant();
            RowUpdates::updatePhotos(database, ids, columns, values);
        },
        FieldWriteFailure { &lcFilmPhoto, QStringLiteral("the %1 of %2 photos").arg(field).arg(ids.size()),
            false }));
}

} // namespace

Binding<std::optional<RKFilmStock>> PhotoSelectionBindings::filmStock(
    const PhotoSelection& photos, DatabaseQueue& queue)
{
    return filmStock(firstOf(photos, &PhotoMetadata::filmStock), photos.ids(), queue);
}

Binding<std::optional<RKFilmStock>> PhotoSelectionBindings::filmStock(
    const std::optional<RKFilmStock>& first, const QList<std::optional<qint64>>& ids, DatabaseQueue& queue)
{
    // The getter and setter share this value, so a read after a successful write gives the new
    // stock without a database read.
    auto current = std::make_shared<std::optional<RKFilmStock>>(first);
    // The setter holds a plain pointer to the queue, which must therefore outlive the binding; the
    // ids are a copy, fixed when the binding is made.
    return Binding<std::optional<RKFilmStock>>([current] { return *current; },
        [current, ids, queue = &queue](const std::optional<RKFilmStock>& stock) {
            qCInfo(lcFilmPhoto, "Setting film for %ld photos", long(ids.size()));
            // The shared value changes only after the write returns, so a RollkeepError leaves the
            // old stock showing. Other exception types pass to the caller.
            try {
                queue->write([&](Database& database) {
                    RowUpdates::updatePhotos(
                        database, ids, { FilmPhoto::Columns::filmStockID }, { ModelReference::idOf(stock) });
                });
                *current = stock;
            } catch (const RollkeepError& error) {
                qCCritical(lcFilmPhoto, "Failed to set new film stock: %s", qUtf8Printable(error.description()));
            }
        });
}

Binding<std::optional<RKCamera>> PhotoSelectionBindings::camera(
    const PhotoSelection& photos, DatabaseQueue& queue)
{
    return camera(firstOf(photos, &PhotoMetadata::camera), photos.ids(), queue);
}

Binding<std::optional<RKCamera>> PhotoSelectionBindings::camera(
    const std::optional<RKCamera>& first, const QList<std::optional<qint64>>& ids, DatabaseQueue& queue)
{
    return modelBinding(
        first, ids, queue, { FilmPhoto::Columns::cameraID, FilmPhoto::Columns::lensID }, QStringLiteral("camera"));
}

Binding<std::optional<RKLens>> PhotoSelectionBindings::lens(
    const PhotoSelection& photos, DatabaseQueue& queue)
{
    return lens(firstOf(photos, &PhotoMetadata::lens), photos.ids(), queue);
}

Binding<std::optional<RKLens>> PhotoSelectionBindings::lens(
    const std::optional<RKLens>& first, const QList<std::optional<qint64>>& ids, DatabaseQueue& queue)
{
    return modelBinding(first, ids, queue, { FilmPhoto::Columns::lensID }, QStringLiteral("lens"));
}
