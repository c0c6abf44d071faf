#include "ThumbnailImage.h"

#include "ForegroundStyle.h"
#include "SymbolIcon.h"
#include "UiToolkitLog.h"

#include <QFileInfo>
#include <QPainter>
#include <QPointer>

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
    // placeholder flashing while a table scrolls or a view is rebuilt.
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

    if (!m_displayFullSize || m_fullRequested)
        return;
    m_fullRequested = true;
    qCDebug(lcThumbnailImage).noquote()
        << QStringLiteral("Rendering full-size image for %1").arg(QFileInfo(m_path).fileName());
    m_cache.loadFullImage(m_path, m_cancel).then(&m_cache, [self](const QImage& full) {
        if (!self)
            return;
        if (full.isNull()) {
            // Cancelled before it started, or undecodable: a later show may try again.
            self->m_fullRequested = false;
            return;
        }
        self->m_fullShown = true;
        self->putInPlace(full);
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
