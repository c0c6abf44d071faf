#include "PhotoThumbnailDelegate.h"

#include "ActivityManager.h"
#include "AppSymbols.h"
#include "ForegroundStyle.h"
#include "PhotoTableModel.h"
#include "ViewModifiers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QTimer>

namespace {

QRect fitted(QSize content, const QRect& bounds)
{
    const QSize size = content.scaled(bounds.size(), Qt::KeepAspectRatio);
    return QRect(bounds.x() + (bounds.width() - size.width()) / 2,
        bounds.y() + (bounds.height() - size.height()) / 2, size.width(), size.height());
}

// The thumbnail scaled once per drawn size; scaling it on every paint would
// cost a smooth transform per visible row per frame while scrolling.
QPixmap scaledPixmap(const QImage& image, QSize size, qreal ratio)
{
    const QString key = QStringLiteral("rollkeep-thumbnail:%1:%2x%3@%4")
                            .arg(image.cacheKey())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(image.scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

PhotoThumbnailDelegate::PhotoThumbnailDelegate(ActivityManager& activity, QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_activity(activity)
    , m_cache(ThumbnailCache::shared())
    , m_writing(activity.metadataWriting())
{
    connect(&m_cache, &ThumbnailCache::fileChanged, this, &PhotoThumbnailDelegate::fileChanged);
    connect(
        &activity, &ActivityManager::metadataWritingChanged, this, &PhotoThumbnailDelegate::writingChanged);
    // Scans may have been put in place under their names meanwhile.
    onForeground(this, [this] { checkAllRows(); });
}

PhotoThumbnailDelegate::~PhotoThumbnailDelegate()
{
    for (const Pending& pending : std::as_const(m_pending))
        pending.cancel->store(true);
}

QSize PhotoThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return { 100, 75 };
}

void PhotoThumbnailDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const QString path = index.data(PhotoTableModel::pathRole).toString();
    const QVariant idValue = index.data(PhotoTableModel::photoIDRole);
    const std::optional<qint64> id = idValue.isValid() ? std::optional(idValue.toLongLong()) : std::nullopt;
    const QRect cell = option.rect.adjusted(2, 2, -2, -2);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

    if (index.model() != m_model)
        const_cast<PhotoThumbnailDelegate*>(this)->watch(index.model());
    const QImage image = m_cache.cachedImage(path, id, maxSize);
    if (!image.isNull()) {
        const QRect target = fitted(image.size(), cell);
        painter->drawPixmap(target.topLeft(), scaledPixmap(image, target.size(), ratio));
        return;
    }
    request(path, id, index);
    const int side = qMin(cell.width(), cell.height()) / 2;
    const QRect symbol(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
    const QColor tint = foregroundColor(option.palette, ForegroundLevel::secondary);
    appSymbolIcon(QStringLiteral("photo"), tint).paint(painter, symbol);
}

void PhotoThumbnailDelegate::request(
    const QString& path, std::optional<qint64> id, const QModelIndex& index) const
{
    if (path.isEmpty() || m_pending.contains(path) || m_undecodable.contains(path))
        return;
    const Pending pending { std::make_shared<std::atomic<bool>>(false), QPersistentModelIndex(index) };
    m_pending.insert(path, pending);
    // paint() is const, but the answer changes what this delegate waits for.
    auto* self = const_cast<PhotoThumbnailDelegate*>(this);
    // Started once the frame is drawn: waking a decoding thread in the middle
    // of a paint hands it the processor and leaves the frame half drawn. A
    // row scrolled out of sight before then is never decoded.
    QTimer::singleShot(0, self, [self, path, id, cancel = pending.cancel] {
        if (cancel->load())
            return;
        QPointer<PhotoThumbnailDelegate> alive(self);
        // The cache finishes the future on this thread, so the answer needs
        // no context; none also means a cache gone first cancels it quietly.
        self->m_cache.image(path, id, maxSize, cancel).then([alive, path, cancel](const QImage& image) {
            if (alive)
                alive->arrived(path, cancel, image);
        });
    });
}

void PhotoThumbnailDelegate::arrived(const QString& path, const CancelFlag& cancel, const QImage& image)
{
    const auto found = m_pending.constFind(path);
    // A request cancelled and asked again since is not this one.
    if (found == m_pending.constEnd() || found->cancel != cancel)
        return;
    const QPersistentModelIndex cell = found->index;
    m_pending.erase(found);
    // Asking again for a file that cannot be decoded would repaint forever.
    if (image.isNull())
        m_undecodable.insert(path);
    else if (m_view && cell.isValid())
        m_view->update(cell);
    Q_EMIT thumbnailArrived(path);
}

void PhotoThumbnailDelegate::cancelOutOfSight()
{
    if (!m_view)
        return;
    const QRect visible = m_view->viewport()->rect();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->index.isValid() && m_view->visualRect(it->index).intersects(visible)) {
            ++it;
            continue;
        }
        it->cancel->store(true);
        it = m_pending.erase(it);
    }
}

void PhotoThumbnailDelegate::fileChanged(const QString& path)
{
    // A file that could not be decoded may be a picture now.
    m_undecodable.remove(path);
    if (m_view)
        m_view->viewport()->update();
}

void PhotoThumbnailDelegate::watch(const QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (!model)
        return;
    m_modelConnections = {
        connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { checkRows(first, last); }),
        connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                checkRows(topLeft.row(), bottomRight.row());
            }),
        connect(model, &QAbstractItemModel::modelReset, this, &PhotoThumbnailDelegate::checkAllRows),
    };
    // Thumbnails cached by another table, or before this one was made; after
    // the frame, as requests are.
    QTimer::singleShot(0, this, &PhotoThumbnailDelegate::checkAllRows);
}

void PhotoThumbnailDelegate::checkRows(int first, int last)
{
    if (!m_model)
        return;
    QStringList paths;
    for (int row = first; row <= last; ++row)
        paths.append(m_model->index(row, 0).data(PhotoTableModel::pathRole).toString());
    m_cache.checkFiles(paths);
}

void PhotoThumbnailDelegate::checkAllRows()
{
    if (m_model)
        checkRows(0, m_model->rowCount() - 1);
}

void PhotoThumbnailDelegate::writingChanged()
{
    // A write that ended, whichever roll it was for, may have rewritten a
    // scan shown here: a file can be a photo of several rolls.
    const QSet<qint64> writing = m_activity.metadataWriting();
    const bool ended = !QSet<qint64>(m_writing).subtract(writing).isEmpty();
    m_writing = writing;
    if (ended)
        checkAllRows();
}
