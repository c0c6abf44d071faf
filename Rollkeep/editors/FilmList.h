#pragma once

#include "ObservedQueries.h"
#include "QueryBinding.h"
#include "RKFilmStock.h"

#include <QList>
#include <QObject>
#include <QStringList>

class DatabaseQueue;

// The film stocks of the catalogue as rows of a picker, in the listing
// order (by speed first, or by name first), each titled by its film label:
// "Ilford HP5 Plus" with the manufacturer, "HP5 Plus" without. The order is
// fixed when the list is made and the list follows the catalogue.
class FilmList : public QObject
{
    Q_OBJECT

public:
    FilmList(DatabaseQueue& queue, bool sortFilmBySpeed, bool includeManufacturer, QObject* parent = nullptr);

    bool includeManufacturer() const { return m_includeManufacturer; }
    const QList<RKFilmStock>& films() const { return m_films->value(); }
    QStringList titles() const;
    // The row of the stock with this id; nothing when it is not listed.
    std::optional<qsizetype> indexOf(std::optional<qint64> filmID) const;
    // The row equal to the stock in every stored field.
    std::optional<qsizetype> indexOf(const RKFilmStock& film) const;

Q_SIGNALS:
    void filmsChanged();

private:
    bool m_includeManufacturer;
    QueryBinding<RKFilmStock::Query>* m_films;
};
