/*
 * Keeps the source's rows sorted by the whole comparator list: the constructor's sort() switches
 * sorting on once, and a later order reaches lessThan() through m_order and invalidate().
 */
#include "PhotoSortProxy.h"

#include "PhotoTableModel.h"

PhotoSortProxy::PhotoSortProxy(PhotoTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_source(source)
{
    setSourceModel(source);
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

void PhotoSortProxy::setSortOrder(const PhotoSortOrder& order)
{
    if (order == m_order)
        return;
    m_order = order;
    invalidate();
}

bool PhotoSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return m_order.less(m_source->photo(left.row()), m_source->photo(right.row()));
}
