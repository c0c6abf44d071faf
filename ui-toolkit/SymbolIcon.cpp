/*
 * Finds an icon for a symbol by name, and turns an icon into a one-colour pixmap by using its
 * painted shape as a mask.
 */
#include "SymbolIcon.h"

#include <QPainter>

namespace {

struct SymbolNames {
    const char16_t* theme;
    const char16_t* bundled;
};

SymbolNames names(Symbol symbol)
{
    switch (symbol) {
    case Symbol::photo:
        return {u"image-x-generic", u":/rollkeep/ui-toolkit/icons/photo.svg"};
    case Symbol::plus:
        return {u"list-add", u":/rollkeep/ui-toolkit/icons/plus.svg"};
    case Symbol::minus:
        return {u"list-remove", u":/rollkeep/ui-toolkit/icons/minus.svg"};
    }
    // Reached only by a value outside the enumerators.
    return {u"image-x-generic", u":/rollkeep/ui-toolkit/icons/photo.svg"};
}

} // namespace

QIcon symbolIcon(Symbol symbol)
{
    const SymbolNames n = names(symbol);
    const QString themeName = QString::fromUtf16(n.theme);
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return QIcon(QString::fromUtf16(n.bundled));
}

QPixmap tintedPixmap(const QIcon& icon, QSize size, qreal devicePixelRatio, const QColor& color)
{
    if (size.isEmpty())
        return {};
    // At a ratio of 2, a size of 14 by 14 gives 28 by 28 real pixels, while the painting below
    // still counts in 14.
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        icon.paint(&painter, QRect(QPoint(0, 0), size));
        // SourceIn takes the colour from the fill and scales it by the alpha already painted, so
        // empty pixels stay transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRect(QPoint(0, 0), size), color);
    }
    return QPixmap::fromImage(std::move(image));
}
