/*
 * Shared helpers for text, caption fonts, layout alignment and divider lines. Apart from
 * applySmallControlSize, they leave their arguments unchanged and return a new value or widget.
 */
#include "ViewSupport.h"

#include <QCoreApplication>

QString localized(const QString& key)
{
    return QCoreApplication::translate("Localizable", key.toUtf8().constData());
}

QString withoutDirectionMarks(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Drops the whole Unicode format category, so zero-width joiners and soft hyphens go too.
        if (c.category() != QChar::Other_Format)
            result += c;
    }
    return result;
}

QFont captionFont(const QFont& base)
{
    QFont font = base;
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF() * 0.85);
    else
        font.setPixelSize(qMax(1, int(base.pixelSize() * 0.85)));
    return font;
}

void applySmallControlSize(QWidget* widget)
{
    // Scales the current font, so calling twice shrinks twice: 10 pt becomes 8.5, then 7.225.
    widget->setFont(captionFont(widget->font()));
}

Qt::Alignment placement(const QWidget* widget, Qt::Alignment alignment)
{
    const QSizePolicy policy = widget->sizePolicy();
    Qt::Alignment result = alignment;
    // An alignment flag would hold the widget at its size hint instead of filling the cell.
    if (policy.expandingDirections() & Qt::Horizontal)
        result &= ~Qt::AlignHorizontal_Mask;
    if (policy.expandingDirections() & Qt::Vertical)
        result &= ~Qt::AlignVertical_Mask;
    return result;
}

QFrame* makeDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setForegroundRole(QPalette::Mid);
    return line;
}
