#pragma once

#include <QString>
#include <Qt>

#include <functional>

// The four texts by which per-image metadata records are compared and sorted.
class MetadataComparable {
public:
    virtual ~MetadataComparable() = default;
    virtual QString filename() const = 0;
    virtual QString cameraDescription() const = 0;
    virtual QString lensDescription() const = 0;
    virtual QString filmDescription() const = 0;
};

// Sorts MetadataComparable values by one of their texts (the localized
// standard comparison), in `order`. Two comparators are equal when their
// orders are, whatever text they read.
class MetaComparator {
public:
    using Text = std::function<QString(const MetadataComparable&)>;

    MetaComparator(Text text, Qt::SortOrder order);

    Qt::SortOrder order() const { return m_order; }
    // Negative, zero or positive, as `left` sorts before, with or after `right`.
    int compare(const MetadataComparable& left, const MetadataComparable& right) const;

    friend bool operator==(const MetaComparator& a, const MetaComparator& b) { return a.m_order == b.m_order; }

private:
    Text m_text;
    Qt::SortOrder m_order;
};

size_t qHash(const MetaComparator& comparator, size_t seed = 0);
