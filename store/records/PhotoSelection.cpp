/*
 * Builds a selection from a photo list, or from ids and a first record that the caller has already
 * matched to each other.
 */
#include "PhotoSelection.h"

#include <utility>

PhotoSelection::PhotoSelection(const QList<PhotoMetadata>& photos)
    : m_first(photos.isEmpty() ? std::nullopt : std::optional(photos.constFirst()))
{
    m_ids.reserve(photos.size());
    for (const PhotoMetadata& photo : photos)
        m_ids << photo.id;
}

PhotoSelection::PhotoSelection(QList<std::optional<qint64>> ids, std::optional<PhotoMetadata> first)
    : m_ids(std::move(ids))
    , m_first(std::move(first))
{ }
