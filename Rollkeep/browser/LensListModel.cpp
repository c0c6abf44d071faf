/*
 * Turns each result of the lens query into a full new set of sections, one row for each lens, and
 * draws on LensLabel for what a row shows.
 */
#include "LensListModel.h"

#include "LensLabel.h"
#include "LibrarySections.h"

LensListModel::LensListModel(DatabaseQueue& queue, QObject* parent)
    : SectionedListModel(parent)
    , m_lenses(new QueryBinding<RKLens::Query>(queue, RKLens::Query { std::nullopt, false }, this))
{
    // The constructor sets no sections itself; they come with a delivery.
    connect(m_lenses, &QueryBindingBase::resultDelivered, this, &LensListModel::lensesDelivered);
}

void LensListModel::lensesDelivered()
{
    QList<Section> sections;
    for (const auto& group : LibrarySections::lenses(m_lenses->value())) {
        Section section { group.title, {} };
        for (const RKLens& lens : group.items)
            section.rows.append(SidebarSelection::lens(lens));
        sections.append(std::move(section));
    }
    setSections(sections);
}

QVariant LensListModel::rowData(const SidebarSelection& row, int role) const
{
    // Needs a row with a lens record, as lensesDelivered makes them.
    return LensLabel(*row.lensRecord()).data(role);
}
