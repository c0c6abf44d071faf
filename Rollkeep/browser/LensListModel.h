#pragma once

#include "ObservedQueries.h"
#include "QueryBinding.h"
#include "SectionedListModel.h"

class DatabaseQueue;

// The Lenses tab's rows: every lens, linked to a camera or not, one section
// per make in code-point order, by model in code-point order within a
// section (see LibrarySections). Each row is the lens's label, standing for
// the lens listed under no camera.
class LensListModel : public SectionedListModel
{
    Q_OBJECT

public:
    explicit LensListModel(DatabaseQueue& queue, QObject* parent = nullptr);

    QueryBinding<RKLens::Query>* query() const { return m_lenses; }

protected:
    QVariant rowData(const SidebarSelection& row, int role) const override;

private:
    void lensesDelivered();

    QueryBinding<RKLens::Query>* m_lenses;
};
