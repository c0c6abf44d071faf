#pragma once

#include "OnboardingStep.h"

#include <QWidget>

class OnboardingManager;

// The row of step marks above the onboarding pages from the default models
// on, with the current step's title under it. The marks up to the current
// step and the line to it are in the accent colour; clicking a mark goes to
// its step at once (without saving).
class OnboardingProgress : public QWidget {
    Q_OBJECT

public:
    // `size`: the diameter of one mark.
    OnboardingProgress(OnboardingManager& manager, qreal size, QWidget* parent = nullptr);

    // 0 on the first counted step, 1 on the last; 0 off the list.
    float progress() const;
    // Where the mark of a counted step is drawn.
    QRectF markRect(OnboardingStep step) const;
    // The accent part of the line behind the marks.
    QRectF accentLineRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    qreal rowWidth() const;

    OnboardingManager& m_manager;
    qreal m_size;
};
