#include "ThumbnailImage.h"

#include "ForegroundStyle.h"
#include "SymbolIcon.h"
#include "UiToolkitLog.h"

#include <QFileInfo>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <QtConcurrent/qtconcurrenttask.h>

#include <cmath>

namespace {

// The placeholder symbol is rendered at most this many pixels a side (at 1x).
constexpr int maxPlaceholderSide = 160;

qint64 longerSide(QSize size)
{
    return qMax(size.width(), size.height());
}

} // namespace

ThumbnailImage::ThumbnailImage(const QString& path, std::optional<qint64> id, qint64 maxSize, bool displayFullSize,
                               std::optional<Binding<bool>> isLoaded, QWidget* parent)
    : QWidget(parent),
      m_cache(ThumbnailCache::shared()),
      m_path(path),
      m_id(id),
      m_maxSize(maxSize),
      m_displayFullSize(displayFullSize),
      m_isLoaded(isLoaded.value_or(Binding<bool>::constant(false)))
{
    // A thumbnail already made is drawn in the first frame, without the
    // placeholder flashing while a table scrolls or a view is rebuilt. The
    // file is looked at once the view loads, off the GUI thread: a thumbnail
    // of a file changed since is then replaced by a new one.
    m_image = m_cache.cachedImage(m_path, m_id, m_maxSize);
    m_imageIsWhole = !m_image.isNull() && longerSide(m_image.size()) < m_maxSize;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(&m_cache, &ThumbnailCache::fileChanged, this, &ThumbnailImage::fileChanged);
}

ThumbnailImage::~ThumbnailImage()
{
    cancelPending();
}

void ThumbnailImage::setPlaceholderColor(const QColor& color)
{
    m_placeholderColor = color;
    update();
}

void ThumbnailImage::setPlaceholderPadding(qreal padding)
{
    m_placeholderPadding = padding;
    update();
}

QColor ThumbnailImage::effectivePlaceholderColor() const
{
    return m_placeholderColor.isValid() ? m_placeholderColor : foregroundColor(palette(), ForegroundLevel::secondary);
}

QSize ThumbnailImage::sizeHint() const
{
    const int side = int(qMin<qint64>(m_maxSize, 256));
    return {side, side};
}

void ThumbnailImage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startLoading();
}

void ThumbnailImage::hideEvent(QHideEvent* event)
{
    // Off screen nobody waits for the picture: decodes not yet started are
    // skipped; the next show asks again.
    cancelPending();
    QWidget::hideEvent(event);
}

void ThumbnailImage::fileChanged(const QString& path)
{
    if (path != m_path)
        return;
    // The file changed since its picture was read (a scan written slowly,
    // or replaced): both the thumbnail and a larger copy are read again,
    // now or when the view is next shown.
    m_largeShown = false;
    m_largeSide = 0;
    ++m_largeLoads;
    if (isVisible())
        startLoading();
}

void ThumbnailImage::cancelPending()
{
    if (m_cancel)
        m_cancel->store(true);
    m_cancel.reset();
}

void ThumbnailImage::startLoading()
{
    cancelPending();
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    QPointer<ThumbnailImage> self(this);

    // Finished on this thread by the cache: no context, so a cache gone first
    // cancels the answer quietly.
    const qint64 asked = m_maxSize;
    m_cache.image(m_path, m_id, m_maxSize, m_cancel).then([self, asked](const QImage& thumbnail) {
        // Dropped when the view is gone, or when a larger picture came first.
        if (!self || thumbnail.isNull() || self->m_largeShown)
            return;
        self->putInPlace(thumbnail, asked);
    });

    loadLarge();
}

qint64 ThumbnailImage::drawnSide() const
{
    return qint64(std::ceil(qMax(width(), height()) * devicePixelRatioF()));
}

bool ThumbnailImage::showsFullSize() const
{
    if (!m_displayFullSize || m_image.isNull())
        return false;
    return m_imageIsWhole || longerSide(m_image.size()) >= drawnSide();
}

void ThumbnailImage::loadLarge()
{
    if (!m_displayFullSize)
        return;
    if (!m_screenWatched && window()->windowHandle()) {
        m_screenWatched = true;
        connect(window()->windowHandle(), &QWindow::screenChanged, this, [this] {
            if (isVisible())
                loadLarge();
        });
    }
    // Fitted into the widget, the picture never shows more pixels than the
    // widget has on its screen: a thumbnail that large is enough, and a
    // larger copy is decoded no larger than that.
    const qint64 side = drawnSide();
    if (side <= m_maxSize || side <= m_largeSide || m_imageIsWhole || !m_cancel)
        return;
    m_largeSide = side;
    const quint64 load = ++m_largeLoads;
    qCDebug(lcThumbnailImage).noquote()
        << QStringLiteral("Rendering %1-pixel image for %2").arg(side).arg(QFileInfo(m_path).fileName());
    QPointer<ThumbnailImage> self(this);
    m_cache.loadImage(m_path, side, m_cancel).then(&m_cache, [self, side, load](const QImage& large) {
        // A later request (for a larger picture, or after the file changed)
        // supersedes this one.
        if (!self || self->m_largeLoads != load)
            return;
        if (large.isNull()) {
            // Cancelled before it started, or undecodable: a later show may try again.
            self->m_largeSide = 0;
            return;
        }
        self->m_largeShown = true;
        self->putInPlace(large, side);
    });
}

void ThumbnailImage::putInPlace(const QImage& image, qint64 asked)
{
    const quint64 placing = ++m_placed;
    const bool whole = longerSide(image.size()) < asked;
    const qreal ratio = devicePixelRatioF();
    const QSize drawn = fittedRect(image.size(), rect()).size() * ratio;
    if (drawn.isEmpty()) {
        setPicture(image, whole, QImage());
        return;
    }
    // A smooth scaling of a large picture holds the thread that does it
    // for tens of milliseconds, and a dozen viewers opened at once would
    // hold the GUI thread that long over and over. Ahead of the decodes
    // still waiting: the picture only waits for this.
    QPointer<ThumbnailImage> self(this);
    QtConcurrent::task([image, drawn, ratio] {
        QImage scaled = image.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        return scaled;
    })
        .onThreadPool(m_cache.decodingThreads())
        .withPriority(1)
        .spawn()
        .then(&m_cache, [self, placing, image, whole](const QImage& scaled) {
            if (self && self->m_placed == placing)
                self->setPicture(image, whole, scaled);
        });
}

void ThumbnailImage::setPicture(const QImage& image, bool whole, const QImage& scaled)
{
    m_image = image;
    m_imageIsWhole = whole;
    m_scaled = scaled;
    update();
    m_isLoaded.set(true);
}

void ThumbnailImage::resizeEvent(QResizeEvent* event)
{
    m_scaled = QImage();
    QWidget::resizeEvent(event);
    if (isVisible())
        loadLarge();
}

QRect ThumbnailImage::fittedRect(QSize content, QRectF bounds) const
{
    if (content.isEmpty() || bounds.isEmpty())
        return {};
    const QSizeF fitted = QSizeF(content).scaled(bounds.size(), Qt::KeepAspectRatio);
    const QPointF topLeft(bounds.x() + (bounds.width() - fitted.width()) / 2,
                          bounds.y() + (bounds.height() - fitted.height()) / 2);
    return QRectF(topLeft, fitted).toRect();
}

void ThumbnailImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    if (!m_image.isNull()) {
        const QRect target = fittedRect(m_image.size(), rect());
        if (target.isEmpty())
            return;
        // Scaling a full-size scan on every paint would stall scrolling and
        // resizing; scale once per size (here only when the size has
        // changed since the picture was put in place).
        if (m_scaled.isNull() || m_scaled.size() != target.size() * ratio) {
            m_scaled = m_image.scaled(target.size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_scaled.setDevicePixelRatio(ratio);
        }
        painter.drawImage(target.topLeft(), m_scaled);
        return;
    }
    const QRectF padded = QRectF(rect()).adjusted(m_placeholderPadding, m_placeholderPadding,
                                                  -m_placeholderPadding, -m_placeholderPadding);
    const QRect target = fittedRect(QSize(1, 1), padded);
    if (target.isEmpty())
        return;
    // Rendering the symbol's drawing costs with its area: a viewer's
    // placeholder on a 2x screen held the GUI thread for tens of
    // milliseconds. A large one is rendered at a bounded size and scaled.
    const QSize rendered = target.size().boundedTo(QSize(maxPlaceholderSide, maxPlaceholderSide));
    if (rendered == target.size()) {
        painter.drawPixmap(target.topLeft(), placeholder(rendered, ratio));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(target), placeholder(rendered, ratio), QRectF());
}

QPixmap ThumbnailImage::placeholder(QSize size, qreal ratio) const
{
    // Drawing the symbol means rendering an icon file: do it once per size
    // and colour for every view of the process, not on every paint of a
    // scrolling table nor once more for each of many viewers opened at once.
    const QColor tint = effectivePlaceholderColor();
    const QString key = QStringLiteral("rollkeep-placeholder:%1x%2@%3 %4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio)
                            .arg(tint.name(QColor::HexArgb));
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = tintedPixmap(symbolIcon(Symbol::photo), size, ratio, tint);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}
