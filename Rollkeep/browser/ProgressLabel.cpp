/*
 * Keeps an icon and a progress indicator as two pages of one stack beside a title, so that
 * switching between them changes only the current page and leaves the icon and the progress set.
 */
#include "ProgressLabel.h"

#include "SidebarProgressView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>

ProgressLabel::ProgressLabel(bool showProgress, QWidget* title, const QIcon& icon,
                             std::shared_ptr<ExiftoolProgress> progress, QWidget* parent)
    : QWidget(parent)
    , m_showProgress(showProgress)
    , m_title(title)
    , m_icon(new QLabel)
    , m_indicator(new SidebarProgressView)
{
    auto* box = new QWidget(this);
    // Fixed, as the stack would otherwise take its size from its pages. A 16-pixel icon centred in
    // the 20 leaves 2 on each side.
    box->setFixedSize(iconBox);
    auto* stack = new QStackedLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    m_icon->setAlignment(Qt::AlignCenter);
    stack->addWidget(m_icon);
    stack->addWidget(m_indicator);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(box, 0, Qt::AlignVCenter);
    row->addWidget(m_title, 1);

    setIcon(icon);
    m_indicator->setProgress(std::move(progress));
    stack->setCurrentWidget(m_showProgress ? static_cast<QWidget*>(m_indicator) : m_icon);
}

void ProgressLabel::setShowProgress(bool show)
{
    m_showProgress = show;
    // Relies on the constructor having put the icon into the box whose layout is the stack; moving
    // the icon elsewhere breaks this cast.
    auto* stack = static_cast<QStackedLayout*>(m_icon->parentWidget()->layout());
    stack->setCurrentWidget(show ? static_cast<QWidget*>(m_indicator) : m_icon);
}

void ProgressLabel::setProgress(std::shared_ptr<ExiftoolProgress> progress)
{
    m_indicator->setProgress(std::move(progress));
}

void ProgressLabel::setIcon(const QIcon& icon)
{
    m_icon->setPixmap(icon.pixmap(QSize(16, 16), devicePixelRatioF()));
}
