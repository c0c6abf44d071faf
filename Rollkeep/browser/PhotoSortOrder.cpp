#include "PhotoSortOrder.h"

#include "CanonicalText.h"
#include "PhotoMetadata.h"
#include "TextUtilities.h"

#include <algorithm>

namespace {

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
    return threeWay(!left.captureDate.has_value(), !right.captureDate.has_value());
}

} // namespace

PhotoSortOrder PhotoSortOrder::initial()
{
    PhotoSortOrder order;
    for (PhotoSortKey key : { PhotoSortKey::filename, PhotoSortKey::camera, PhotoSortKey::lens,
             PhotoSortKey::film, PhotoSortKey::date, PhotoSortKey::focalLength, PhotoSortKey::shutterSpeed,
             PhotoSortKey::aperture })
        order.m_comparators.append(PhotoComparator { key, Qt::AscendingOrder, false });
    return order;
}

void PhotoSortOrder::click(PhotoSortKey key)
{
    const PhotoComparator clicked { key, Qt::AscendingOrder, isText(key) };
    if (primary().key == key) {
        const Qt::SortOrder turned
            = primary().order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_comparators.front() = PhotoComparator { key, turned, clicked.localized };
        return;
    }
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
    return comparator.order == Qt::AscendingOrder ? result : -result;
}

int PhotoSortOrder::compare(const PhotoMetadata& left, const PhotoMetadata& right) const
{
    for (const PhotoComparator& comparator : m_comparators) {
        if (const int result = compare(comparator, left, right))
            return result;
    }
    return 0;
}
