/*
 * Offers the film stocks an observed query delivers as picker rows. titles() and both forms of
 * indexOf() go through the same list in the same order, so a row number from one fits the other
 * until the list changes.
 */
#include "FilmList.h"

#include "FilmLabel.h"

FilmList::FilmList(DatabaseQueue& queue, bool sortFilmBySpeed, bool includeManufacturer, QObject* parent)
    : QObject(parent)
    , m_includeManufacturer(includeManufacturer)
    , m_films(new QueryBinding<RKFilmStock::Query>(queue, { sortFilmBySpeed, includeManufacturer }, this))
{
    connect(m_films, &QueryBindingBase::resultDelivered, this, &FilmList::filmsChanged);
}

QStringList FilmList::titles() const
{
    QStringList titles;
    for (const RKFilmStock& film : films())
        titles << FilmLabel(film, m_includeManufacturer).title();
    return titles;
}

std::optional<qsizetype> FilmList::indexOf(std::optional<qint64> filmID) const
{
    // No id means no row, never a match with a stock that has no id either.
    if (!filmID)
        return std::nullopt;
    for (qsizetype i = 0; i < films().size(); ++i) {
        if (films()[i].id == filmID)
            return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> FilmList::indexOf(const RKFilmStock& film) const
{
    const qsizetype index = films().indexOf(film);
    // QList reports a missing entry as -1, while 0 is a real row.
    return index < 0 ? std::nullopt : std::optional<qsizetype>(index);
}
