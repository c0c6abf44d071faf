#include "ScrollingContent.h"

#include <QScrollBar>

namespace {

// Whether the content keeps one width (or height) whatever room it is given.
bool keepsOneSize(const QWidget* content, Qt::Orientation orientation)
{
    if (orientation == Qt::Horizontal) {
        return content->minimumWidth() == content->maximumWidth()
            || content->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed;
    }
    return content->minimumHeight() == content->maximumHeight()
        || content->sizePolicy().verticalPolicy() == QSizePolicy::Fixed;
}

QSizePolicy::Policy areaPolicy(const QWidget* content, Qt::Orientation orientation)
{
    return keepsOneSize(content, orientation) ? QSizePolicy::Maximum : QSizePolicy::Expanding;
}

} // namespace

ScrollingContent::ScrollingContent(QWidget* content, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(content);
    // No Tab stop of its own: Tab goes to the controls of the content, and
    // the area scrolls to the one that takes focus.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(areaPolicy(content, Qt::Horizontal), areaPolicy(content, Qt::Vertical));
    // The content's own background, as if it stood in the window itself.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (scrollsVertically() != m_scrolledVertically) {
            m_scrolledVertically = scrollsVertically();
            updateGeometry();
        }
    });
}

bool ScrollingContent::scrollsVertically() const
{
    return verticalScrollBar()->maximum() > verticalScrollBar()->minimum();
}

QSize ScrollingContent::contentSize() const
{
    const QWidget* content = widget();
    return content->sizeHint().expandedTo(content->minimumSizeHint()).expandedTo(content->minimumSize())
        .boundedTo(content->maximumSize());
}

int ScrollingContent::fixedWidth() const
{
    if (!widget() || !keepsOneSize(widget(), Qt::Horizontal))
        return 0;
    const int bar = scrollsVertically() ? verticalScrollBar()->sizeHint().width() : 0;
    return contentSize().width() + bar;
}

QSize ScrollingContent::sizeHint() const
{
    if (!widget())
        return QScrollArea::sizeHint();
    return contentSize().expandedTo({ fixedWidth(), 0 });
}

QSize ScrollingContent::minimumSizeHint() const
{
    // Room for the scroll bars and a little of the content.
    const int bar = verticalScrollBar()->sizeHint().width();
    return { std::max(4 * bar, fixedWidth()), 4 * bar };
}
