/*
 * Lays the header and the feature list out on one page and moves between its two states. place()
 * derives both geometries from the page size, the lift and the header's band, and runs again when
 * one of these changes, so an animation only has to drive properties.
 */
#include "OnboardingIntroPage.h"

#include "OnboardingFeatureList.h"
#include "OnboardingHeader.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

OnboardingIntroPage::OnboardingIntroPage(bool features, QWidget* parent)
    : QWidget(parent)
    , m_header(new OnboardingHeader(!features, this))
    , m_features(new OnboardingFeatureList(this))
    , m_featuresOpacity(new QGraphicsOpacityEffect(m_features))
{
    m_features->setGraphicsEffect(m_featuresOpacity);
    connect(m_header, &OnboardingHeader::bandHeightChanged, this, &OnboardingIntroPage::place);
    showFeatures(features);
}

qreal OnboardingIntroPage::featureListOpacity() const
{
    // A hidden list counts as 0 whatever its effect holds.
    return m_features->isHidden() ? 0 : m_featuresOpacity->opacity();
}

void OnboardingIntroPage::showFeatures(bool features)
{
    m_showsFeatures = features;
    m_header->setWithImage(!features);
    m_featuresOpacity->setOpacity(features ? 1 : 0);
    m_features->setVisible(features);
    setLift(features ? 1 : 0);
}

QAbstractAnimation* OnboardingIntroPage::animateFeatures(bool features, const QEasingCurve& curve, int milliseconds)
{
    m_showsFeatures = features;
    auto* group = new QParallelAnimationGroup;
    group->addAnimation(m_header->animateWithImage(!features, curve, milliseconds));
    auto* lift = new QPropertyAnimation(this, "lift", group);
    lift->setEndValue(features ? 1.0 : 0.0);
    auto* fade = new QPropertyAnimation(m_featuresOpacity, "opacity", group);
    fade->setEndValue(features ? 1.0 : 0.0);
    for (QPropertyAnimation* animation : {lift, fade}) {
        animation->setEasingCurve(curve);
        animation->setDuration(milliseconds);
    }
    // Shown before the fade starts, as a hidden list could not be seen fading in; the effect still
    // holds its old opacity, so nothing flashes up.
    m_features->show();
    if (!features) {
        // Faded out, the list leaves the page.
        connect(group, &QAbstractAnimation::finished, m_features, [this] {
            // The flag is read when the group ends, not when it is built: if the features have
            // been asked for again meanwhile, the list stays.
            if (!m_showsFeatures)
                m_features->hide();
        });
    }
    return group;
}

void OnboardingIntroPage::setLift(qreal lift)
{
    m_lift = lift;
    place();
}

void OnboardingIntroPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void OnboardingIntroPage::place()
{
    // The band is centred, or at the top; what the header shows above its
    // band overlaps the room above.
    const int band = m_header->bandHeight();
    // With a page of 500 px and a band of 200, the top is at 150 for lift 0, 75 for 0.5 and 0 for
    // 1.
    const int bandTop = qRound((1 - m_lift) * (height() - band) / 2);
    // Aligns the header's bottom edge with the band's: a header of 190 px over a band of 85 at the
    // top gets y = -105.
    m_header->setGeometry(0, bandTop + band - m_header->height(), width(), m_header->height());
    // The list stands centred in the room the header leaves on the features page.
    const QSize list = m_features->sizeHint();
    // Uses the final band height and not the current one, so the list stands still while the band
    // animates.
    const int top = OnboardingHeader::bandHeightFor(false);
    m_features->setGeometry((width() - list.width()) / 2, top + (height() - top - list.height()) / 2, list.width(),
                            list.height());
}
