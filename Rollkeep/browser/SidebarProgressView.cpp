/*
 * Shows one shared progress object as a small ring and repaints on its changed signal; the
 * fraction is read anew at each paint. The view shares ownership, so the object lives at least as
 * long as it is shown.
 */
#include "SidebarProgressView.h"

#include "ExiftoolProgress.h"
#include "SidebarProgressViewStyle.h"

#include <QPainter>

SidebarProgressView::SidebarProgressView(QWidget* parent)
    : QWidget(parent)
{
}

void SidebarProgressView::setProgress(std::shared_ptr<ExiftoolProgress> progress)
{
    if (progress == m_progress)
        return;
    // Without this, the previous object would go on triggering repaints if others keep it alive.
    disconnect(m_connection);
    m_progress = std::move(progress);
    if (m_progress)
        m_connection = connect(m_progress.get(), &ExiftoolProgress::changed, this, qOverload<>(&QWidget::update));
    update();
}

std::optional<double> SidebarProgressView::fractionCompleted() const
{
    return m_progress ? SidebarProgressViewStyle::fractionCompleted(*m_progress) : std::nullopt;
}

void SidebarProgressView::paintEvent(QPaintEvent*)
{
    // The small control size, whatever room the layout gives.
    QRectF indicator(0, 0, 12, 12);
    indicator.moveCenter(QRectF(rect()).center());
    QPainter painter(this);
    SidebarProgressViewStyle::paint(painter, indicator, fractionCompleted(), palette());
}
