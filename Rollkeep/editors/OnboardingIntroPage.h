#pragma once

#include <QWidget>

class OnboardingFeatureList;
class OnboardingHeader;
class QAbstractAnimation;
class QEasingCurve;
class QGraphicsOpacityEffect;

// The first two onboarding pages as one: on the welcome page the header with
// its icon, centred; on the features page the header without its icon at
// the top and the feature list centred below it. Moving between the two can
// animate: the header rises as its band shrinks and its icon fades, while
// the list fades in (and the reverse).
class OnboardingIntroPage : public QWidget {
    Q_OBJECT
    // 0: the header centred, 1: the header at the top.
    Q_PROPERTY(qreal lift READ lift WRITE setLift)

public:
    explicit OnboardingIntroPage(bool features, QWidget* parent = nullptr);

    OnboardingHeader* header() const { return m_header; }
    OnboardingFeatureList* featureList() const { return m_features; }
    qreal featureListOpacity() const;

    // Where the page is going: what the last change asked for.
    bool showsFeatures() const { return m_showsFeatures; }
    // Moves to the features page or back at once.
    void showFeatures(bool features);
    // The same move as an animation, not yet started.
    QAbstractAnimation* animateFeatures(bool features, const QEasingCurve& curve, int milliseconds);

    qreal lift() const { return m_lift; }
    void setLift(qreal lift);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    OnboardingHeader* m_header;
    OnboardingFeatureList* m_features;
    QGraphicsOpacityEffect* m_featuresOpacity;
    bool m_showsFeatures = false;
    qreal m_lift = 0;
};
