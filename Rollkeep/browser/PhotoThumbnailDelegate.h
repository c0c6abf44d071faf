#pragma once

#include "ThumbnailCache.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>

class ActivityManager;
class QAbstractItemModel;
class QAbstractItemView;

// Draws a photo's thumbnail in a table cell: the shared cache's 150-pixel
// copy of the scan (PhotoTableModel::pathRole), fitted into the cell, or a
// dimmed photo symbol until it is ready. A missing thumbnail is asked for
// once; when it arrives the cell is drawn again. Requests of rows scrolled
// out of sight are dropped (cancelOutOfSight) so that a fast scroll does not
// queue the decoding of every row it passed.
//
// Drawing never touches the disk. The cache is asked to check the rows'
// files when the table learns that they may have changed: when it first
// draws its rows, when the photo list adds or changes rows, when a metadata
// write ends (it rewrites the scans) and when the application comes back to
// the foreground (another program may have replaced a scan). A file found
// changed is drawn again from a new thumbnail.
class PhotoThumbnailDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr qint64 maxSize = 150;

    PhotoThumbnailDelegate(ActivityManager& activity, QAbstractItemView* view);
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
    void fileChanged(const QString& path);
    // Follows the rows of the model drawn from, and checks them all.
    void watch(const QAbstractItemModel* model);
    void checkRows(int first, int last);
    void checkAllRows();
    void writingChanged();

    QPointer<QAbstractItemView> m_view;
    ActivityManager& m_activity;
    ThumbnailCache& m_cache;
    QPointer<const QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    // The rolls being written when last heard.
    QSet<qint64> m_writing;
    mutable QHash<QString, Pending> m_pending;
    // Files whose thumbnail could not be made; they keep the placeholder.
    mutable QSet<QString> m_undecodable;
};
