#include "KeyboardHeaderView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>

KeyboardHeaderView::KeyboardHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void KeyboardHeaderView::keyPressEvent(QKeyEvent* event)
{
    const int current = m_focused < 0 ? -1 : visualIndex(m_focused);
    switch (event->key()) {
    case Qt::Key_Left:
        focusVisualIndex(current - 1, -1);
        break;
    case Qt::Key_Right:
        focusVisualIndex(current + 1, 1);
        break;
    case Qt::Key_Home:
        focusVisualIndex(0, 1);
        break;
    case Qt::Key_End:
        focusVisualIndex(count() - 1, -1);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_focused >= 0 && sectionsClickable())
            Q_EMIT sectionClicked(m_focused);
        break;
    default:
        QHeaderView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void KeyboardHeaderView::focusInEvent(QFocusEvent* event)
{
    QHeaderView::focusInEvent(event);
    if (m_focused < 0 || isSectionHidden(m_focused))
        focusVisualIndex(0, 1);
    viewport()->update();
}

void KeyboardHeaderView::focusOutEvent(QFocusEvent* event)
{
    QHeaderView::focusOutEvent(event);
    viewport()->update();
}

void KeyboardHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (!hasFocus() || logicalIndex != m_focused)
        return;
    // Drawn here rather than by the style, which may show focus frames only
    // after some keyboard moves and not others. The style's header drawing
    // can leave the clip empty, so the section sets its own.
    painter->save();
    painter->setClipRect(rect);
    painter->setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(1, 1, -1, -1));
    painter->restore();
}

void KeyboardHeaderView::focusVisualIndex(int visualIndex, int step)
{
    // Hidden sections are passed over; past either end the focus stays.
    for (int index = visualIndex; index >= 0 && index < count(); index += step) {
        const int section = logicalIndex(index);
        if (isSectionHidden(section))
            continue;
        m_focused = section;
        viewport()->update();
        Q_EMIT sectionFocused(section);
        return;
    }
}
