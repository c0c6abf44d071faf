#pragma once

#include "PhotoSortOrder.h"

#include <QSortFilterProxyModel>

class PhotoTableModel;

// The photo table's rows in the table's sort order. The order is the whole
// comparator list of PhotoSortOrder, not one column: the proxy always sorts
// "by column 0", and the comparators decide. Rows are sorted again when a
// photo changes, arrives or the order is set.
class PhotoSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit PhotoSortProxy(PhotoTableModel* source, QObject* parent = nullptr);

    const PhotoSortOrder& sortOrder() const { return m_order; }
    void setSortOrder(const PhotoSortOrder& order);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    PhotoTableModel* m_source;
    PhotoSortOrder m_order = PhotoSortOrder::initial();
};
