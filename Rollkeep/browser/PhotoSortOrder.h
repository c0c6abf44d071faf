#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <span>

struct PhotoMetadata;

// The values the photo table sorts by, one per sortable column.
enum class PhotoSortKey { filename, camera, lens, film, date, focalLength, shutterSpeed, aperture };

// One comparison of the photo table: a value, a direction and, for texts,
// whether the user's locale orders them (as a file browser does) or plain
// Unicode order does.
struct PhotoComparator
{
    PhotoSortKey key = PhotoSortKey::filename;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool localized = false;

    friend bool operator==(const PhotoComparator&, const PhotoComparator&) = default;
};

// The photo table's order: a list of comparators, the first deciding and
// each later one breaking the ties of those before it.
//
// A photo without a capture date sorts as if taken at the end of time, a
// fixed value: it comes after every dated photo in ascending order, and its
// place does not drift while the table is open. Missing numbers sort as 0.
class PhotoSortOrder
{
public:
    // File name, camera, lens, film, date, focal length, shutter speed and
    // aperture, all ascending, texts in plain order.
    static PhotoSortOrder initial();

    const QList<PhotoComparator>& comparators() const { return m_comparators; }
    const PhotoComparator& primary() const { return m_comparators.front(); }

    // A click on the header of the key's column: the column's comparator
    // (texts in the user's locale order) comes first, ascending; clicked
    // again while first, it turns around.
    void click(PhotoSortKey key);

    // Negative, zero or positive, as `left` sorts before, with or after `right`.
    int compare(const PhotoMetadata& left, const PhotoMetadata& right) const;
    bool less(const PhotoMetadata& left, const PhotoMetadata& right) const
    {
        return compare(left, right) < 0;
    }

    static int compare(
        const PhotoComparator& comparator, const PhotoMetadata& left, const PhotoMetadata& right);

    // The positions in `photos` in this order: the same order compare()
    // gives, with photos that compare equal in the catalogue's order (file
    // name, then id), so that any arrangement of the same photos comes out
    // the same. Each distinct value is made comparable once (collation
    // keys, normalised texts, then ranks), a comparator on a thread of its
    // own; a worker thread may call it.
    QList<qsizetype> arrange(std::span<const PhotoMetadata> photos) const;
    QList<qsizetype> arrange(const QList<PhotoMetadata>& photos) const;

    friend bool operator==(const PhotoSortOrder&, const PhotoSortOrder&) = default;

private:
    QList<PhotoComparator> m_comparators;
};
