#pragma once

#include <QIcon>
#include <QWidget>

#include <memory>

class ExiftoolProgress;
class QLabel;
class SidebarProgressView;

// A title with an icon before it, whose icon place shows a small circular
// progress indicator instead while an operation runs. The icon place is a
// fixed box 20 wide and as high as a 16-pixel symbol, so the title never
// moves when the icon turns into the indicator and back.
class ProgressLabel : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize iconBox{20, 16};

    ProgressLabel(bool showProgress, QWidget* title, const QIcon& icon,
                  std::shared_ptr<ExiftoolProgress> progress, QWidget* parent = nullptr);

    bool showProgress() const { return m_showProgress; }
    void setShowProgress(bool show);
    void setProgress(std::shared_ptr<ExiftoolProgress> progress);
    void setIcon(const QIcon& icon);

    QWidget* title() const { return m_title; }
    QLabel* iconView() const { return m_icon; }
    SidebarProgressView* progressView() const { return m_indicator; }

private:
    bool m_showProgress;
    QWidget* m_title;
    QLabel* m_icon;
    SidebarProgressView* m_indicator;
};
