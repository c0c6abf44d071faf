#pragma once

#include "ObservedQueries.h"
#include "QueryBinding.h"
#include "SectionedListModel.h"

class DatabaseQueue;

// The Film Stocks tab's rows: every film stock, one section per
// manufacturer in code-point order, by speed within a section (see
// LibrarySections). Each row is the stock's film label without the
// manufacturer. It reads all film stocks, by speed, then manufacturer, then
// name, whatever the sortFilmBySpeed setting says.
class FilmStockListModel : public SectionedListModel
{
    Q_OBJECT

public:
    explicit FilmStockListModel(DatabaseQueue& queue, QObject* parent = nullptr);

    QueryBinding<RKFilmStock::Query>* query() const { return m_films; }

protected:
    QVariant rowData(const SidebarSelection& row, int role) const override;

private:
    void filmsDelivered();

    QueryBinding<RKFilmStock::Query>* m_films;
};
