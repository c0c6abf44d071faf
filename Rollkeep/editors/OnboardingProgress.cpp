/*
 * Paints the track, the marks and the step title, and turns clicks on marks into selection
 * changes. A click only sets the manager's selection; the manager's signal then leads to
 * selectionChanged(), which either settles the drawing at once or restarts the animation group.
 * That group drives lineProgress and markBlend, whose setters store the value and ask for a
 * repaint. Painting and hit testing share markRect(), so they agree at any width.
 */
#include "OnboardingProgress.h"

#include "NamedColors.h"
#include "OnboardingManager.h"

#include <QMouseEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace {

// A spring of half a second's response damped to 0.85 overshoots its goal
// by well under a percent before it settles.
constexpr int lineMilliseconds = 500;
// With this value the OutBack curve peaks about 0.8% of the distance past its goal.
constexpr qreal lineOvershoot = 0.5;
constexpr int markMilliseconds = 350;

// Gives one entry for each counted step, in list order, which is the index reached() uses. If the
// raw values rise along the list, the second of three steps gives 1, 1, 0.
QList<qreal> reachedMarks(OnboardingStep current)
{
    QList<qreal> reached;
    for (OnboardingStep step : OnboardingSteps::progressSteps())
        reached.append(OnboardingSteps::rawValue(current) >= OnboardingSteps::rawValue(step) ? 1 : 0);
    return reached;
}

QColor mix(const QColor& from, const QColor& to, qreal amount)
{
    // Linear in each channel. The amount has to stay between 0 and 1 to keep the channels in
    // range, which the InQuad curve of the marks does and an overshooting one would not.
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                            from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * amount);
}

} // namespace

OnboardingProgress::OnboardingProgress(OnboardingManager& manager, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_size(size)
    , m_animation(new QParallelAnimationGroup(this))
    , m_lineAnimation(new QPropertyAnimation(this, "lineProgress", m_animation))
    , m_markAnimation(new QPropertyAnimation(this, "markBlend", m_animation))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_step = m_manager.selection();
    m_progress = progress();
    m_lineProgress = m_progress;
    // With both ends equal, reached() gives the same result for any blend, so the first paint
    // shows the settled state.
    m_reachedTo = m_reachedFrom = reachedMarks(m_manager.selection());

    QEasingCurve spring(QEasingCurve::OutBack);
    spring.setOvershoot(lineOvershoot);
    m_lineAnimation->setEasingCurve(spring);
    m_lineAnimation->setDuration(lineMilliseconds);
    m_markAnimation->setEasingCurve(QEasingCurve::InQuad);
    m_markAnimation->setDuration(markMilliseconds);
    // This range is fixed, because the two lists hold what is blended; the line gets its own start
    // and end with each change.
    m_markAnimation->setStartValue(0.0);
    m_markAnimation->setEndValue(1.0);
    connect(&m_manager, &OnboardingManager::selectionChanged, this, &OnboardingProgress::selectionChanged);
}

void OnboardingProgress::selectionChanged()
{
    const OnboardingStep step = m_manager.selection();
    // The same position gives the same float, so the exact comparison below is reliable.
    const float target = progress();
    // The marks and the line move when the progress does. Otherwise (the
    // features page and the first counted step, whose marks are not both
    // shown) what still moves ends where it was going and the marks change
    // at once.
    if (target == m_progress) {
        // Jumping to the end applies the final line value and stops the group, so no later tick
        // can overwrite the state set below.
        if (m_animation->state() == QAbstractAnimation::Running)
            m_animation->setCurrentTime(m_animation->totalDuration());
        m_step = step;
        m_reachedFrom = m_reachedTo = reachedMarks(step);
        m_markBlend = 1;
        update();
        return;
    }
    // A change under way goes on from where it has got to.
    QList<qreal> from;
    // Has to run before the lists and the blend are replaced, since reached() reads all three. A
    // mark on its way from 0 to 1 at a blend of 0.25 starts again from 0.25.
    for (qsizetype mark = 0; mark < m_reachedTo.size(); ++mark)
        from.append(reached(mark));
    m_animation->stop();
    m_step = step;
    m_reachedFrom = from;
    m_reachedTo = reachedMarks(step);
    m_progress = target;
    m_markBlend = 0;
    // Starts from the line as drawn, not from its previous goal, so an interrupted move does not
    // jump.
    m_lineAnimation->setStartValue(m_lineProgress);
    m_lineAnimation->setEndValue(qreal(target));
    m_animation->start();
}

qreal OnboardingProgress::reached(qsizetype mark) const
{
    return m_reachedFrom[mark] + (m_reachedTo[mark] - m_reachedFrom[mark]) * m_markBlend;
}

QAbstractAnimation* OnboardingProgress::animation() const
{
    return m_animation;
}

void OnboardingProgress::setLineProgress(qreal progress)
{
    m_lineProgress = progress;
    update();
}

void OnboardingProgress::setMarkBlend(qreal blend)
{
    m_markBlend = blend;
    update();
}

QColor OnboardingProgress::markColor(OnboardingStep step) const
{
    const qsizetype mark = OnboardingSteps::progressSteps().indexOf(step);
    if (mark < 0)
        return {};
    return mix(accentColorSecondary(palette()), accentColor(palette()), reached(mark));
}

float OnboardingProgress::progress() const
{
    const QList<OnboardingStep> steps = OnboardingSteps::progressSteps();
    const qsizetype position = steps.indexOf(m_manager.selection());
    // Steps off the list count as 0, and a list of fewer than two would make the divisor below
    // zero or negative.
    if (position < 0 || steps.size() < 2)
        return 0;
    // Four steps give 0, 1/3, 2/3 and 1.
    return float(position) / float(steps.size() - 1);
}

qreal OnboardingProgress::rowWidth() const
{
    const qsizetype marks = OnboardingSteps::progressSteps().size();
    // The gaps are two diameters wide: four marks of 10 px take 40 + 60 = 100 px.
    return marks * m_size + (marks - 1) * 2 * m_size;
}

QRectF OnboardingProgress::markRect(OnboardingStep step) const
{
    const qsizetype position = OnboardingSteps::progressSteps().indexOf(step);
    if (position < 0)
        return {};
    const qreal left = (width() - rowWidth()) / 2;
    // One mark and one gap make three diameters, so at a size of 10 the third mark starts 60 px
    // from the left end.
    return {left + position * 3 * m_size, 0, m_size, m_size};
}

QRectF OnboardingProgress::accentLineRect() const
{
    const qreal left = (width() - rowWidth()) / 2;
    // On its way back to 0 the spring dips below it, and the clamp keeps the width from turning
    // negative. There is no upper clamp, so at the last step the line briefly runs past the track.
    return {left, m_size / 2 - 1, rowWidth() * qMax(0.0, m_lineProgress), 2};
}

QSize OnboardingProgress::sizeHint() const
{
    QFont headline = font();
    headline.setBold(true);
    // The 6 px are the gap paintEvent() leaves between marks and title, so the two must change
    // together.
    return {int(rowWidth()) + 40, int(m_size) + 6 + QFontMetrics(headline).height()};
}

void OnboardingProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentColor(palette());
    const QColor secondary = accentColorSecondary(palette());

    const qreal left = (width() - rowWidth()) / 2;
    // Both lines are painted before the marks, which cover them where they cross.
    painter.fillRect(QRectF(left, m_size / 2 - 1, rowWidth(), 2), secondary);
    painter.fillRect(accentLineRect(), accent);

    painter.setPen(Qt::NoPen);
    for (OnboardingStep step : OnboardingSteps::progressSteps()) {
        painter.setBrush(markColor(step));
        painter.drawEllipse(markRect(step));
    }

    QFont headline = font();
    headline.setBold(true);
    painter.setFont(headline);
    painter.setPen(accent);
    painter.drawText(QRectF(0, m_size + 6, width(), height() - m_size - 6), Qt::AlignHCenter | Qt::AlignTop,
                     OnboardingSteps::title(m_step));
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
    // The base class ignores the press, so a click beside the marks can still reach the parent.
    QWidget::mousePressEvent(event);
}
