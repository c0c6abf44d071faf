/*
 * Orders photos by a list of comparators, in two ways that have to agree. compare() takes two
 * photos and asks the comparators in turn until one decides; arrange() turns each comparator's
 * values into a column of keys, the keys into ranks, and sorts positions by the ranks. Both draw
 * their texts and numbers from text() and number(), and click() rearranges the list both of them
 * read. A change to how a key is compared has to be made on both paths, or a pairwise sort and an
 * arranged one would differ.
 */
#include "PhotoSortOrder.h"

#include "CanonicalText.h"
#include "PhotoListUpdate.h"
#include "PhotoMetadata.h"
#include "TextUtilities.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <limits>
#include <numeric>
#include <string>
#include <variant>
#include <vector>

namespace {

// Parts the keys that go through text(), and can be ordered by locale, from those compared as
// dates or numbers. The switch has no default, so a compiler that checks enum switches can point
// out a newly added key; the last return serves values outside the enum.
bool isText(PhotoSortKey key)
{
    switch (key) {
    case PhotoSortKey::filename:
    case PhotoSortKey::camera:
    case PhotoSortKey::lens:
    case PhotoSortKey::film:
        return true;
    case PhotoSortKey::date:
    case PhotoSortKey::focalLength:
    case PhotoSortKey::shutterSpeed:
    case PhotoSortKey::aperture:
        return false;
    }
    return false;
}

QString text(PhotoSortKey key, const PhotoMetadata& photo)
{
    switch (key) {
    case PhotoSortKey::filename:
        return photo.filename;
    case PhotoSortKey::camera:
        return photo.cameraDescription();
    case PhotoSortKey::lens:
        return photo.lensDescription();
    case PhotoSortKey::film:
        return photo.filmDescription();
    default:
        return {};
    }
}

// The date is not handled here: it would give 0 for each photo and tie them all, so callers branch
// on the date key first.
double number(PhotoSortKey key, const PhotoMetadata& photo)
{
    switch (key) {
    case PhotoSortKey::focalLength:
        return photo.focalLengthValue();
    case PhotoSortKey::shutterSpeed:
        return photo.shutterSpeedValue();
    case PhotoSortKey::aperture:
        return photo.apertureValue();
    default:
        return 0;
    }
}

template <typename T> int threeWay(const T& left, const T& right)
{
    return left < right ? -1 : (right < left ? 1 : 0);
}

int plainTextCompare(const QString& left, const QString& right)
{
    if (CanonicalText::equal(left, right))
        return 0;
    return CanonicalText::less(left, right) ? -1 : 1;
}

// Undated photos all sit at the end of time.
int dateCompare(const PhotoMetadata& left, const PhotoMetadata& right)
{
    if (left.captureDate && right.captureDate)
        return threeWay(*left.captureDate, *right.captureDate);
    // With a date missing, absence itself is compared, and false sorts before true: dated against
    // undated is threeWay(false, true) = -1, two undated photos tie at 0.
    return threeWay(!left.captureDate.has_value(), !right.captureDate.has_value());
}

// One comparator's values, made comparable once: for texts in plain order
// their canonical form's code points; in the user's order the collation keys
// that localized standard comparison uses (case folded, then exact, then the
// text's own units); for dates the instant, undated at the end of time; else
// the number.
struct PlainTexts
{
    // Code points, not QString's UTF-16 units: a character above U+FFFF is stored there as
    // surrogates from U+D800 on, and would sort before U+E000 to U+FFFF if units were compared.
    std::vector<std::u32string> scalars;
};
// The three vectors run parallel, one entry per text; compareKeys() looks at a later one only
// where the one before it ties.
struct LocalizedTexts
{
    std::vector<QCollatorSortKey> folded;
    std::vector<QCollatorSortKey> exact;
    std::vector<QString> texts;
};
using KeyColumn = std::variant<PlainTexts, LocalizedTexts, std::vector<double>, std::vector<qint64>>;

// Collators set as localizedStandardCompare sets its own.
struct Collators
{
    Collators()
    {
        const QLocale current;
        // Qt's collator has no numeric mode in the C locale, so English takes its place.
        const QLocale locale = current.language() == QLocale::C ? QLocale(QLocale::English) : current;
        folded = QCollator(locale);
        exact = QCollator(locale);
        // Numeric mode puts "scan 2" before "scan 10". Without regard to case "Roll" and "roll"
        // tie in the first collator, and the second then separates them.
        folded.setNumericMode(true);
        folded.setCaseSensitivity(Qt::CaseInsensitive);
        exact.setNumericMode(true);
        exact.setCaseSensitivity(Qt::CaseSensitive);
    }
    QCollator folded;
    QCollator exact;
};

KeyColumn textColumn(bool localized, const std::vector<QString>& texts)
{
    if (localized) {
        // Made anew for each call, so that columns built on different threads do not share a
        // collator.
        const Collators collators;
        LocalizedTexts column;
        // Reserved and appended to rather than sized up front, as a sort key cannot be made
        // without a collator.
        column.folded.reserve(texts.size());
        column.exact.reserve(texts.size());
        for (const QString& value : texts) {
            column.folded.push_back(collators.folded.sortKey(value));
            column.exact.push_back(collators.exact.sortKey(value));
        }
        column.texts = texts;
        return column;
    }
    PlainTexts column;
    column.scalars.reserve(texts.size());
    for (const QString& value : texts) {
        // Composed first, so that an accented letter written as one code point or as letter plus
        // combining mark gives the same key: U+0065 U+0301 becomes U+00E9.
        const QList<uint> scalars = value.normalized(QString::NormalizationForm_C).toUcs4();
        column.scalars.emplace_back(scalars.begin(), scalars.end());
    }
    return column;
}

KeyColumn numberColumn(PhotoSortKey key, std::span<const PhotoMetadata> photos)
{
    if (key == PhotoSortKey::date) {
        std::vector<qint64> column;
        column.reserve(photos.size());
        for (const PhotoMetadata& photo : photos) {
            // The largest value puts undated photos after dated ones and ties them with each
            // other, as dateCompare() does.
            column.push_back(photo.captureDate ? photo.captureDate->toMSecsSinceEpoch()
                                               : std::numeric_limits<qint64>::max());
        }
        return column;
    }
    std::vector<double> column;
    column.reserve(photos.size());
    for (const PhotoMetadata& photo : photos)
        column.push_back(number(key, photo));
    return column;
}

// Compares two positions of one column. The library comparisons may return any int, so their
// results are clamped to -1, 0 or 1; the caller multiplies by the direction, and negating the
// smallest int would overflow.
int compareKeys(const KeyColumn& column, qsizetype left, qsizetype right)
{
    const auto l = size_t(left);
    const auto r = size_t(right);
    if (const auto* plain = std::get_if<PlainTexts>(&column))
        return std::clamp(plain->scalars[l].compare(plain->scalars[r]), -1, 1);
    if (const auto* localized = std::get_if<LocalizedTexts>(&column)) {
        if (const int folded = localized->folded[l].compare(localized->folded[r]))
            return std::clamp(folded, -1, 1);
        if (const int exact = localized->exact[l].compare(localized->exact[r]))
            return std::clamp(exact, -1, 1);
        // Reached when both collators tie. The texts of a column are distinct strings, so this
        // last comparison still separates them and no two share a rank in the user's order.
        return std::clamp(localized->texts[l].compare(localized->texts[r]), -1, 1);
    }
    if (const auto* dates = std::get_if<std::vector<qint64>>(&column))
        return threeWay((*dates)[l], (*dates)[r]);
    const auto& numbers = std::get<std::vector<double>>(column);
    return threeWay(numbers[l], numbers[r]);
}

// Each position's rank in the order `compare` gives (negative, zero or
// positive, as the first sorts before, with or after the second): photos
// that compare equal share a rank.
template <typename Compare> std::vector<quint32> ranksOf(size_t count, const Compare& compare)
{
    std::vector<qsizetype> sorted(count);
    std::iota(sorted.begin(), sorted.end(), 0);
    // The sort is not stable, which does no harm here: positions that tie receive the same rank
    // whichever comes first.
    std::sort(sorted.begin(), sorted.end(), [&](qsizetype left, qsizetype right) { return compare(left, right) < 0; });
    std::vector<quint32> ranks(count);
    quint32 rank = 0;
    for (size_t i = 0; i < count; ++i) {
        // After sorting, equal values stand side by side, so comparing neighbours finds each step.
        // The values 5, 2, 5 sort to the positions 1, 0, 2 and give the ranks 1, 0, 1.
        if (i > 0 && compare(sorted[i - 1], sorted[i]) != 0)
            ++rank;
        ranks[size_t(sorted[i])] = rank;
    }
    return ranks;
}

// The ranks of one comparator. A text key has far fewer distinct values than
// photos (a catalogue's cameras, lenses and films; names repeat from roll to
// roll), so each distinct text is made comparable and ranked once.
std::vector<quint32> comparatorRanks(const PhotoComparator& comparator, std::span<const PhotoMetadata> photos)
{
    // The direction is worked into the ranks, so arrange() can compare them all ascending.
    // Descending, the values 5, 2, 5 get the ranks 0, 1, 0.
    const int direction = comparator.order == Qt::AscendingOrder ? 1 : -1;
    if (!isText(comparator.key)) {
        const KeyColumn column = numberColumn(comparator.key, photos);
        return ranksOf(photos.size(), [&](qsizetype left, qsizetype right) {
            return direction * compareKeys(column, left, right);
        });
    }
    // For the films A, B, A, `distinct` becomes A, B and `textOf` 0, 1, 0: each photo keeps the
    // index of its text, and the rank is looked up through it at the end.
    QHash<QString, quint32> distinctIndex;
    std::vector<QString> distinct;
    std::vector<quint32> textOf;
    textOf.reserve(photos.size());
    for (const PhotoMetadata& photo : photos) {
        const QString value = text(comparator.key, photo);
        auto found = distinctIndex.constFind(value);
        if (found == distinctIndex.cend()) {
            // The size before the append is the index the new text will have, so this comes ahead
            // of push_back().
            found = distinctIndex.insert(value, quint32(distinct.size()));
            distinct.push_back(value);
        }
        textOf.push_back(*found);
    }
    const KeyColumn column = textColumn(comparator.localized, distinct);
    // Two strings with the same canonical form are separate entries here, but plain order ties
    // them and they come out with one rank.
    const std::vector<quint32> distinctRanks = ranksOf(distinct.size(), [&](qsizetype left, qsizetype right) {
        return direction * compareKeys(column, left, right);
    });
    std::vector<quint32> ranks;
    ranks.reserve(photos.size());
    for (const quint32 index : textOf)
        ranks.push_back(distinctRanks[index]);
    return ranks;
}

// The catalogue's order, which breaks the last ties: every photo has a rank
// of its own.
std::vector<quint32> catalogueRanks(std::span<const PhotoMetadata> photos)
{
    const QList<qsizetype> order = PhotoListUpdate::catalogueOrder(photos);
    std::vector<quint32> ranks(photos.size());
    // Turns positions listed in order into a rank for each position: the order 2, 0, 1 becomes the
    // ranks 1, 2, 0.
    for (qsizetype i = 0; i < order.size(); ++i)
        ranks[size_t(order.at(i))] = quint32(i);
    return ranks;
}

} // namespace

PhotoSortOrder PhotoSortOrder::initial()
{
    PhotoSortOrder order;
    // Each key is listed once. click() removes and prepends or replaces in place, so the list
    // keeps one comparator per key and does not run empty, which primary() relies on.
    for (PhotoSortKey key : { PhotoSortKey::filename, PhotoSortKey::camera, PhotoSortKey::lens,
             PhotoSortKey::film, PhotoSortKey::date, PhotoSortKey::focalLength, PhotoSortKey::shutterSpeed,
             PhotoSortKey::aperture })
        order.m_comparators.append(PhotoComparator { key, Qt::AscendingOrder, false });
    return order;
}

void PhotoSortOrder::click(PhotoSortKey key)
{
    const PhotoComparator clicked { key, Qt::AscendingOrder, isText(key) };
    // The column that is already first turns around, also on the first click after initial(): the
    // file name then goes from ascending in plain order straight to descending in the user's
    // order.
    if (primary().key == key) {
        const Qt::SortOrder turned
            = primary().order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_comparators.front() = PhotoComparator { key, turned, clicked.localized };
        return;
    }
    // The old entry goes before the new one is prepended, and the rest keep their sequence: after
    // a click on camera and then on date, the list starts date, camera, file name, so earlier
    // clicks break the ties.
    m_comparators.removeIf([key](const PhotoComparator& comparator) { return comparator.key == key; });
    m_comparators.prepend(clicked);
}

int PhotoSortOrder::compare(
    const PhotoComparator& comparator, const PhotoMetadata& left, const PhotoMetadata& right)
{
    int result = 0;
    if (isText(comparator.key)) {
        const QString a = text(comparator.key, left);
        const QString b = text(comparator.key, right);
        result
            = comparator.localized ? TextUtilities::localizedStandardCompare(a, b) : plainTextCompare(a, b);
        result = std::clamp(result, -1, 1);
    } else if (comparator.key == PhotoSortKey::date) {
        result = dateCompare(left, right);
    } else {
        result = threeWay(number(comparator.key, left), number(comparator.key, right));
    }
    // Turning the sign leaves 0 as it is, so ties stay ties in both directions. Descending order
    // puts undated photos first.
    return comparator.order == Qt::AscendingOrder ? result : -result;
}

int PhotoSortOrder::compare(const PhotoMetadata& left, const PhotoMetadata& right) const
{
    for (const PhotoComparator& comparator : m_comparators) {
        if (const int result = compare(comparator, left, right))
            return result;
    }
    // Photos that tie in every comparator give 0 here; the catalogue's order is added by arrange()
    // alone.
    return 0;
}

QList<qsizetype> PhotoSortOrder::arrange(const QList<PhotoMetadata>& photos) const
{
    return arrange(std::span<const PhotoMetadata>(photos.constData(), size_t(photos.size())));
}

QList<qsizetype> PhotoSortOrder::arrange(std::span<const PhotoMetadata> photos) const
{
    // Every comparator's values, and the catalogue's order that breaks the
    // last ties, become ranks (equal values share one, descending ones are
    // turned around), each made on a thread of its own; the photos are then
    // sorted by their rows of ranks, numbers compared in place of texts.
    const qsizetype keyCount = m_comparators.size() + 1;
    // One index per comparator and one more for the catalogue: with eight comparators the keys are
    // 0 to 8, and 8 stands for the catalogue's ranks.
    QList<qsizetype> keys(keyCount);
    std::iota(keys.begin(), keys.end(), 0);
    // The results come back in the order of the keys, whichever thread ends first, so the first
    // comparator's ranks lead and the catalogue's come last. The call blocks until all are done,
    // which keeps the captured references valid.
    const std::vector<std::vector<quint32>> ranks = QtConcurrent::blockingMapped<std::vector<std::vector<quint32>>>(
        keys, [&](qsizetype key) {
            if (key == m_comparators.size())
                return catalogueRanks(photos);
            return comparatorRanks(m_comparators.at(key), photos);
        });
    QList<qsizetype> order(qsizetype(photos.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype left, qsizetype right) {
        for (const std::vector<quint32>& rank : ranks) {
            if (rank[size_t(left)] != rank[size_t(right)])
                return rank[size_t(left)] < rank[size_t(right)];
        }
        // The catalogue's ranks differ from photo to photo, so two different positions are decided
        // before this line. That also makes the result independent of how std::sort treats ties.
        return false;
    });
    return order;
}
