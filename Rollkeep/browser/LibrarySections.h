#pragma once

#include "RKFilmStock.h"
#include "RKLens.h"

#include <QList>
#include <QString>

// The grouping of the film stock and lens lists into sections, made from one
// query result on every change. Section titles are compared as Unicode text:
// canonically equivalent titles are one section, and sections are in
// code-point order of their normalised titles, with no locale rules (upper
// case before lower case, "Acme" before "acme" before "beta").
template <typename Item> struct LibrarySection
{
    QString title;
    QList<Item> items;
};

namespace LibrarySections {

// The distinct titles, each once, in code-point order.
QStringList orderedTitles(const QStringList& titles);

// One section per manufacturer; in each, the stocks in the query's order,
// then by speed (a stable sort, so equal speeds keep the query's order).
QList<LibrarySection<RKFilmStock>> filmStocks(const QList<RKFilmStock>& stocks);

// One section per make; in each, the lenses by model in code-point order (a
// stable sort: equal models keep the query's order).
QList<LibrarySection<RKLens>> lenses(const QList<RKLens>& lenses);

} // namespace LibrarySections
