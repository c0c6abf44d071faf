#pragma once

#include <QScrollArea>

// A window's content that scrolls once the window is smaller than the
// content wants (a small screen, a large scale factor), and otherwise asks
// for the content's own size, without the frame or the bounded size hint
// of a plain scroll area.
class ScrollingContent : public QScrollArea
{
    Q_OBJECT

public:
    explicit ScrollingContent(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
