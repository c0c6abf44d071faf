#pragma once

#include "PhotoMetadata.h"

#include <QList>

#include <optional>

// Photos chosen together, as a page that edits them all at once needs
// them: their ids, and the record of the first one, whose values it shows.
// However many photos are chosen (every photo of the catalogue), only the
// first is a whole record; a change goes to all of them by their ids.
class PhotoSelection
{
public:
    PhotoSelection() = default;
    // These photos in their order; the first of the list is the first.
    PhotoSelection(const QList<PhotoMetadata>& photos);
    // The photos with these ids; `first` is the record of the first id.
    PhotoSelection(QList<std::optional<qint64>> ids, std::optional<PhotoMetadata> first);

    const QList<std::optional<qint64>>& ids() const { return m_ids; }
    const std::optional<PhotoMetadata>& first() const { return m_first; }
    std::optional<qint64> firstID() const { return m_first ? m_first->id : std::nullopt; }
    qsizetype size() const { return m_ids.size(); }
    bool isEmpty() const { return m_ids.isEmpty(); }

    friend bool operator==(const PhotoSelection&, const PhotoSelection&) = default;

private:
    QList<std::optional<qint64>> m_ids;
    std::optional<PhotoMetadata> m_first;
};
