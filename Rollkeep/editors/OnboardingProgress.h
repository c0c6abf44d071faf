#pragma once

#include "OnboardingStep.h"

#include <QList>
#include <QWidget>

class OnboardingManager;
class QAbstractAnimation;
class QParallelAnimationGroup;
class QPropertyAnimation;

// The row of step marks above the onboarding pages from the default models
// on, with the current step's title under it. The marks up to the current
// step and the line to it are in the accent colour; clicking a mark goes to
// its step at once (without saving). When the progress changes, the marks
// change colour easing in and the line follows like a spring that
// overshoots a little.
class OnboardingProgress : public QWidget {
    Q_OBJECT
    // The fraction of the track the accent line covers now.
    Q_PROPERTY(qreal lineProgress READ lineProgress WRITE setLineProgress)
    // How far the marks have gone from their old colours to their new ones.
    Q_PROPERTY(qreal markBlend READ markBlend WRITE setMarkBlend)

public:
    // `size`: the diameter of one mark.
    OnboardingProgress(OnboardingManager& manager, qreal size, QWidget* parent = nullptr);

    // 0 on the first counted step, 1 on the last; 0 off the list.
    float progress() const;
    // Where the mark of a counted step is drawn.
    QRectF markRect(OnboardingStep step) const;
    // The accent part of the line behind the marks, as drawn now.
    QRectF accentLineRect() const;
    // The colour a mark is drawn in now.
    QColor markColor(OnboardingStep step) const;
    // The marks' and the line's change under way (stopped once it ended).
    QAbstractAnimation* animation() const;

    qreal lineProgress() const { return m_lineProgress; }
    void setLineProgress(qreal progress);
    qreal markBlend() const { return m_markBlend; }
    void setMarkBlend(qreal blend);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    qreal rowWidth() const;
    void selectionChanged();
    // 1 for a mark in the accent colour, 0 for one in the secondary colour,
    // between while it changes.
    qreal reached(qsizetype mark) const;

    OnboardingManager& m_manager;
    qreal m_size;
    // The step drawn: the selection as of this widget's last notice.
    OnboardingStep m_step;
    float m_progress;
    qreal m_lineProgress;
    QList<qreal> m_reachedFrom;
    QList<qreal> m_reachedTo;
    qreal m_markBlend = 1;
    QParallelAnimationGroup* m_animation;
    QPropertyAnimation* m_lineAnimation;
    QPropertyAnimation* m_markAnimation;
};
