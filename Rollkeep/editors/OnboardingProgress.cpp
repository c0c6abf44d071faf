#include "OnboardingProgress.h"

#include "NamedColors.h"
#include "OnboardingManager.h"

#include <QMouseEvent>
#include <QPainter>

OnboardingProgress::OnboardingProgress(OnboardingManager& manager, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&m_manager, &OnboardingManager::selectionChanged, this, qOverload<>(&QWidget::update));
}

float OnboardingProgress::progress() const
{
    const QList<OnboardingStep> steps = OnboardingSteps::progressSteps();
    const qsizetype position = steps.indexOf(m_manager.selection());
    if (position < 0 || steps.size() < 2)
        return 0;
    return float(position) / float(steps.size() - 1);
}

qreal OnboardingProgress::rowWidth() const
{
    const qsizetype marks = OnboardingSteps::progressSteps().size();
    return marks * m_size + (marks - 1) * 2 * m_size;
}

QRectF OnboardingProgress::markRect(OnboardingStep step) const
{
    const qsizetype position = OnboardingSteps::progressSteps().indexOf(step);
    if (position < 0)
        return {};
    const qreal left = (width() - rowWidth()) / 2;
    return {left + position * 3 * m_size, 0, m_size, m_size};
}

QRectF OnboardingProgress::accentLineRect() const
{
    const qreal left = (width() - rowWidth()) / 2;
    return {left, m_size / 2 - 1, rowWidth() * progress(), 2};
}

QSize OnboardingProgress::sizeHint() const
{
    QFont headline = font();
    headline.setBold(true);
    return {int(rowWidth()) + 40, int(m_size) + 6 + QFontMetrics(headline).height()};
}

void OnboardingProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentColor(palette());
    const QColor secondary = accentColorSecondary(palette());

    const qreal left = (width() - rowWidth()) / 2;
    painter.fillRect(QRectF(left, m_size / 2 - 1, rowWidth(), 2), secondary);
    painter.fillRect(accentLineRect(), accent);

    const OnboardingStep current = m_manager.selection();
    for (OnboardingStep step : OnboardingSteps::progressSteps()) {
        const bool reached = OnboardingSteps::rawValue(current) >= OnboardingSteps::rawValue(step);
        painter.setPen(Qt::NoPen);
        painter.setBrush(reached ? accent : secondary);
        painter.drawEllipse(markRect(step));
    }

    QFont headline = font();
    headline.setBold(true);
    painter.setFont(headline);
    painter.setPen(accent);
    painter.drawText(QRectF(0, m_size + 6, width(), height() - m_size - 6), Qt::AlignHCenter | Qt::AlignTop,
                     OnboardingSteps::title(current));
}

void OnboardingProgress::mousePressEvent(QMouseEvent* event)
{
    for (OnboardingStep step : OnboardingSteps::progressSteps()) {
        // A little slack around each mark makes the small targets easier to hit.
        if (markRect(step).adjusted(-4, -4, 4, 4).contains(event->position())) {
            m_manager.setSelection(step);
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}
