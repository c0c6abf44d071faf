/*
 * Sections are made in three steps: orderedTitles finds the distinct titles and sorts them,
 * grouped gathers the items of each, and the public functions then sort inside each section.
 * Titles are matched by CanonicalText::equal instead of by hash, so grouping scans all items once
 * per title.
 */
#include "LibrarySections.h"

#include "CanonicalText.h"

#include <algorithm>

namespace {

template <typename Item, typename Title>
QList<LibrarySection<Item>> grouped(const QList<Item>& items, Title title)
{
    QStringList titles;
    titles.reserve(items.size());
    for (const Item& item : items)
        titles.append(title(item));
    QList<LibrarySection<Item>> sections;
    for (const QString& sectionTitle : LibrarySections::orderedTitles(titles)) {
        LibrarySection<Item> section { sectionTitle, {} };
        // Items are taken in their incoming order, on which the stable sorts further down depend.
        // An empty title forms a section like any other.
        for (const Item& item : items) {
            if (CanonicalText::equal(title(item), sectionTitle))
                section.items.append(item);
        }
        sections.append(std::move(section));
    }
    return sections;
}

} // namespace

QStringList LibrarySections::orderedTitles(const QStringList& titles)
{
    QStringList distinct;
    for (const QString& title : titles) {
        // The spelling met first becomes the section's title. For "Beta", "Acme", "Beta" the list
        // is "Beta", "Acme" here and "Acme", "Beta" after the sort.
        const bool known = std::any_of(distinct.cbegin(), distinct.cend(),
            [&](const QString& seen) { return CanonicalText::equal(seen, title); });
        if (!known)
            distinct.append(title);
    }
    std::stable_sort(distinct.begin(), distinct.end(), &CanonicalText::less);
    return distinct;
}

QList<LibrarySection<RKFilmStock>> LibrarySections::filmStocks(const QList<RKFilmStock>& stocks)
{
    auto sections = grouped(stocks, [](const RKFilmStock& stock) { return stock.manufacturer; });
    for (auto& section : sections) {
        // Speeds 400, 100, 400 become 100, 400, 400, with the two 400s in their former order.
        std::stable_sort(section.items.begin(), section.items.end(),
            [](const RKFilmStock& left, const RKFilmStock& right) { return left.speed < right.speed; });
    }
    return sections;
}

QList<LibrarySection<RKLens>> LibrarySections::lenses(const QList<RKLens>& lenses)
{
    auto sections = grouped(lenses, [](const RKLens& lens) { return lens.make; });
    for (auto& section : sections) {
        std::stable_sort(
            section.items.begin(), section.items.end(), [](const RKLens& left, const RKLens& right) {
                return CanonicalText::less(left.model, right.model);
            });
    }
    return sections;
}
