#include "ThumbnailImage.h"

#include "ForegroundStyle.h"
#include "SymbolIcon.h"
#include "UiToolkitLog.h"

#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>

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
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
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
    m_cache.image(m_path, m_id, m_maxSize, m_cancel).then([self](const QImage& thumbnail) {
        // Dropped when the view is gone, or when the full-size image came first.
        if (!self || thumbnail.isNull() || self->m_fullShown)
            return;
        self->putInPlace(thumbnail);
    });

    loadLarge();
}

qint64 ThumbnailImage::screenSide() const
{
    const QScreen* shown = screen();
    if (!shown)
        return 0;
    const QSizeF pixels = QSizeF(shown->size()) * shown->devicePixelRatio();
    return qint64(qMax(pixels.width(), pixels.height()));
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
    // Fitted into a window on this screen, the picture never shows more
    // pixels than the screen has: it is decoded no larger, and again only
    // for a larger screen.
    const qint64 side = screenSide();
    if (side <= m_largeSide || !m_cancel)
        return;
    m_largeSide = side;
    qCDebug(lcThumbnailImage).noquote()
        << QStringLiteral("Rendering %1-pixel image for %2").arg(side).arg(QFileInfo(m_path).fileName());
    QPointer<ThumbnailImage> self(this);
    m_cache.loadImage(m_path, side, m_cancel).then(&m_cache, [self, side](const QImage& large) {
        if (!self)
            return;
        if (large.isNull()) {
            // Cancelled before it started, or undecodable: a later show may try again.
            if (self->m_largeSide == side)
                self->m_largeSide = 0;
            return;
        }
        self->m_fullShown = true;
        self->putInPlace(large);
    });
}

void ThumbnailImage::putInPlace(const QImage& image)
{
    m_image = image;
    m_scaled = QPixmap();
    update();
    m_isLoaded.set(true);
}

void ThumbnailImage::resizeEvent(QResizeEvent* event)
{
    m_scaled = QPixmap();
    QWidget::resizeEvent(event);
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
        // resizing; scale once per size.
        if (m_scaled.isNull() || m_scaled.size() != target.size() * ratio) {
            m_scaled = QPixmap::fromImage(
                m_image.scaled(target.size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            m_scaled.setDevicePixelRatio(ratio);
        }
        painter.drawPixmap(target.topLeft(), m_scaled);
        return;
    }
    const QRectF padded = QRectF(rect()).adjusted(m_placeholderPadding, m_placeholderPadding,
                                                  -m_placeholderPadding, -m_placeholderPadding);
    const QRect target = fittedRect(QSize(1, 1), padded);
    if (target.isEmpty())
        return;
    // Drawing the symbol means rendering an icon file: do it once per size
    // and colour, not on every paint of a scrolling table.
    const QColor tint = effectivePlaceholderColor();
    const QString key = QStringLiteral("%1x%2@%3 %4")
                            .arg(target.width())
                            .arg(target.height())
                            .arg(ratio)
                            .arg(tint.name(QColor::HexArgb));
    if (m_placeholder.isNull() || m_placeholderKey != key) {
        m_placeholder = tintedPixmap(symbolIcon(Symbol::photo), target.size(), ratio, tint);
        m_placeholderKey = key;
    }
    painter.drawPixmap(target.topLeft(), m_placeholder);
}
