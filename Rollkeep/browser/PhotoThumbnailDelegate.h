#pragma once

#include "ThumbnailCache.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>

class QAbstractItemView;

// Draws a photo's thumbnail in a table cell: the shared cache's 150-pixel
// copy of the scan (PhotoTableModel::pathRole), fitted into the cell, or a
// dimmed photo symbol until it is ready. A missing thumbnail is asked for
// once; when it arrives the cell is drawn again. Requests of rows scrolled
// out of sight are dropped (cancelOutOfSight) so that a fast scroll does not
// queue the decoding of every row it passed.
class PhotoThumbnailDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr qint64 maxSize = 150;

    explicit PhotoThumbnailDelegate(QAbstractItemView* view);
    ~PhotoThumbnailDelegate() override;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void cancelOutOfSight();
    // Thumbnails asked for and not yet arrived.
    int pendingCount() const { return int(m_pending.size()); }

Q_SIGNALS:
    // A requested thumbnail arrived (or could not be made) and its cell was
    // scheduled for drawing.
    void thumbnailArrived(const QString& path);

private:
    struct Pending
    {
        CancelFlag cancel;
        QPersistentModelIndex index;
    };

    void request(const QString& path, std::optional<qint64> id, const QModelIndex& index) const;
    void arrived(const QString& path, const CancelFlag& cancel, const QImage& image);

    QPointer<QAbstractItemView> m_view;
    ThumbnailCache& m_cache;
    mutable QHash<QString, Pending> m_pending;
    // Files whose thumbnail could not be made; they keep the placeholder.
    mutable QSet<QString> m_undecodable;
};
