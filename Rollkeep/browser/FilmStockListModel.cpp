/*
 * Each delivery of the query rebuilds all the sections from the binding's current value and passes
 * them to setSections in one call; rowData then turns a single row back into its label.
 */
#include "FilmStockListModel.h"

#include "FilmLabel.h"
#include "LibrarySections.h"

FilmStockListModel::FilmStockListModel(DatabaseQueue& queue, QObject* parent)
    : SectionedListModel(parent)
    , m_films(new QueryBinding<RKFilmStock::Query>(queue, RKFilmStock::Query { true, true }, this))
{
    connect(m_films, &QueryBindingBase::resultDelivered, this, &FilmStockListModel::filmsDelivered);
}

void FilmStockListModel::filmsDelivered()
{
    QList<Section> sections;
    for (const auto& group : LibrarySections::filmStocks(m_films->value())) {
        Section section { group.title, {} };
        for (const RKFilmStock& stock : group.items)
            section.rows.append(SidebarSelection::film(stock));
        sections.append(std::move(section));
    }
    setSections(sections);
}

QVariant FilmStockListModel::rowData(const SidebarSelection& row, int role) const
{
    // The record is dereferenced without a test, which relies on filmsDelivered making each row
    // with SidebarSelection::film.
    return FilmLabel(*row.filmRecord(), false).data(role);
}
