#include "ScrollingContent.h"

#include <QScrollBar>

ScrollingContent::ScrollingContent(QWidget* content, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(content);
    // The content's own background, as if it stood in the window itself.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
}

QSize ScrollingContent::sizeHint() const
{
    return widget() ? widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) : QScrollArea::sizeHint();
}

QSize ScrollingContent::minimumSizeHint() const
{
    // Room for the scroll bars and a little of the content.
    const int bar = verticalScrollBar()->sizeHint().width();
    return { 4 * bar, 4 * bar };
}
