#include "PhotoSelectionBindings.h"

#include "DatabaseQueue.h"
#include "ModelReference.h"
#include "RowUpdates.h"
#include "StoreLog.h"
#include "StoredBinding.h"

#include <memory>

namespace {

template <typename Model>
std::optional<Model> firstOf(const QList<PhotoMetadata>& photos, std::optional<Model> PhotoMetadata::*member)
{
    return photos.isEmpty() ? std::nullopt : photos.first().*member;
}

template <typename Model>
Binding<std::optional<Model>> modelBinding(const QList<PhotoMetadata>& photos, DatabaseQueue& queue,
    std::optional<Model> PhotoMetadata::*member, QList<FilmPhoto::Columns> columns, const QString& field)
{
    return storedBinding(FieldBinding<std::optional<Model>>(firstOf(photos, member), queue,
        [ids = PhotoSelectionBindings::photoIDs(photos), columns](Database& database, const std::optional<Model>& model) {
            QVariantList values { ModelReference::idOf(model) };
            // The columns after the first are cleared.
            while (values.size() < columns.size())
                values << QVariant();
            RowUpdates::updatePhotos(database, ids, columns, values);
        },
        FieldWriteFailure { &lcFilmPhoto, QStringLiteral("the %1 of %2 photos").arg(field).arg(photos.size()),
            false }));
}

} // namespace

Binding<std::optional<RKFilmStock>> PhotoSelectionBindings::filmStock(
    const QList<PhotoMetadata>& photos, DatabaseQueue& queue)
{
    auto current = std::make_shared<std::optional<RKFilmStock>>(firstOf(photos, &PhotoMetadata::filmStock));
    return Binding<std::optional<RKFilmStock>>([current] { return *current; },
        [current, ids = PhotoSelectionBindings::photoIDs(photos), queue = &queue](const std::optional<RKFilmStock>& stock) {
            qCInfo(lcFilmPhoto, "Setting film for %ld photos", long(ids.size()));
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
    const QList<PhotoMetadata>& photos, DatabaseQueue& queue)
{
    return modelBinding(photos, queue, &PhotoMetadata::camera,
        { FilmPhoto::Columns::cameraID, FilmPhoto::Columns::lensID }, QStringLiteral("camera"));
}

Binding<std::optional<RKLens>> PhotoSelectionBindings::lens(const QList<PhotoMetadata>& photos, DatabaseQueue& queue)
{
    return modelBinding(photos, queue, &PhotoMetadata::lens, { FilmPhoto::Columns::lensID }, QStringLiteral("lens"));
}

QList<std::optional<qint64>> PhotoSelectionBindings::photoIDs(const QList<PhotoMetadata>& photos)
{
    QList<std::optional<qint64>> ids;
    ids.reserve(photos.size());
    for (const PhotoMetadata& photo : photos)
        ids << photo.id;
    return ids;
}
