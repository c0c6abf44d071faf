#pragma once

#include <QScrollArea>

// A window's content that scrolls once the window is smaller than the
// content wants (a small screen, a large scale factor), and otherwise asks
// for the content's own size, without the frame or the bounded size hint
// of a plain scroll area. It grows no larger than the content can: a
// content of one size (a picture, a page) leaves no empty room beside it.
// Such a content is not made to scroll sideways by the vertical scroll
// bar: the area then asks for the bar's width beside it.
class ScrollingContent : public QScrollArea
{
    Q_OBJECT

public:
    explicit ScrollingContent(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    bool scrollsVertically() const;
    // The size the content asks for, within its bounds.
    QSize contentSize() const;
    // The room across a content of one width needs, the vertical bar's
    // included; none for a content that narrows.
    int fixedWidth() const;

    bool m_scrolledVertically = false;
};
