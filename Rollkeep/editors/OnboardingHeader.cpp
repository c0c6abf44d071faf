/*
 * Draws the onboarding greeting, whose icon can fade while the room the header claims changes.
 * Icon, label and painted title sit in one stack widget, and place() anchors that stack to the
 * bottom edge, so a change of height alone moves them together. setWithImage() jumps to a state
 * and animateWithImage() drives the same two properties towards it, so both paths go through
 * setImageOpacity() and setBandHeight().
 */
#include "OnboardingHeader.h"

#include "RollkeepIcon.h"
#include "NamedColors.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

// The application's name in the title font, bold and italic, filled with a
// gradient of the accent colour.
class GradientTitle : public QWidget {
public:
    explicit GradientTitle(QWidget* parent)
        : QWidget(parent)
    {
        QFont title = font();
        title.setPointSizeF(title.pointSizeF() * 2.1);
        title.setBold(true);
        title.setItalic(true);
        setFont(title);
        // The name is painted as a path and not held by a label, so assistive tools get it from
        // here.
        setAccessibleName(text());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    static QString text() { return QStringLiteral("Rollkeep"); }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // paintEvent() centres the text by its advance, so the extra 8 px become 4 px on each
        // side, where italic glyphs can reach past their advance.
        return {metrics.horizontalAdvance(text()) + 8, metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics metrics(font());
        const int width = metrics.horizontalAdvance(text());
        // addText() takes the baseline, so an offset of one ascent puts the top of the text line
        // at y = 0.
        const QPointF origin((this->width() - width) / 2.0, metrics.ascent());
        QPainterPath path;
        path.addText(origin, font(), text());
        const QColor accent = accentColor(palette());
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, accent.lighter(135));
        gradient.setColorAt(1, accent);
        painter.fillPath(path, gradient);
    }
};

} // namespace

// The application's icon, drawn at a given opacity. Drawn by hand: through
// an opacity effect it came out displaced once the band had changed.
class OnboardingHeader::Icon : public QWidget {
public:
    explicit Icon(QWidget* parent)
        : QWidget(parent)
        , m_pixmap(rollkeepIcon().pixmap(QSize(128, 128), devicePixelRatioF()))
    {
        setFixedSize(128, 128);
    }

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // At zero nothing is painted, but the widget still fills its layout cell. Hiding it
        // instead would close the gap and change the stack's size hint, which the header's height
        // depends on.
        if (m_opacity <= 0)
            return;
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(rect(), m_pixmap);
    }

private:
    QPixmap m_pixmap;
    qreal m_opacity = 1;
};

OnboardingHeader::OnboardingHeader(bool withImage, QWidget* parent)
    : QWidget(parent)
    , m_withImage(withImage)
    , m_stack(new QWidget(this))
{
    auto* layout = new QVBoxLayout(m_stack);
    layout->setContentsMargins(0, 0, 0, 0);

    m_icon = new Icon(m_stack);
    m_icon->setAccessibleName(tr("Rollkeep icon"));
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);

    auto* welcome = new QLabel(tr("Welcome to"), m_stack);
    QFont title2 = welcome->font();
    title2.setPointSizeF(title2.pointSizeF() * 1.4);
    welcome->setFont(title2);
    welcome->setAlignment(Qt::AlignHCenter);
    layout->addWidget(welcome, 0, Qt::AlignHCenter);
    layout->addWidget(new GradientTitle(m_stack), 0, Qt::AlignHCenter);

    // Has to come last: it sets the opacity of the icon and measures the finished stack.
    setWithImage(withImage);
}

void OnboardingHeader::setWithImage(bool withImage)
{
    m_withImage = withImage;
    setImageOpacity(withImage ? 1 : 0);
    setBandHeight(bandHeightFor(withImage));
}

// Only end values are set, so each animation starts from the value its property has when the group
// is started, and a change made halfway goes on from there. The group has no parent, so the caller
// has to take ownership of it.
QAbstractAnimation* OnboardingHeader::animateWithImage(bool withImage, const QEasingCurve& curve, int milliseconds)
{
    m_withImage = withImage;
    auto* group = new QParallelAnimationGroup;
    auto* fade = new QPropertyAnimation(this, "imageOpacity", group);
    fade->setEndValue(withImage ? 1.0 : 0.0);
    auto* band = new QPropertyAnimation(this, "bandHeight", group);
    band->setEndValue(bandHeightFor(withImage));
    for (QPropertyAnimation* animation : {fade, band}) {
        animation->setEasingCurve(curve);
        animation->setDuration(milliseconds);
    }
    return group;
}

QWidget* OnboardingHeader::icon() const
{
    return m_icon;
}

qreal OnboardingHeader::imageOpacity() const
{
    return m_icon->opacity();
}

void OnboardingHeader::setImageOpacity(qreal opacity)
{
    m_icon->setOpacity(opacity);
}

void OnboardingHeader::setBandHeight(int height)
{
    m_band = height;
    // The widget is at least as high as its stack: with a stack of 190 px, a band of 85 gives a
    // height of 190 and a band of 200 gives 200.
    setFixedHeight(qMax(height, m_stack->sizeHint().height()));
    place();
    // Emitted last, so that a listener reading bandHeight() and height() finds the new values. It
    // is sent even when the height is the same as before.
    Q_EMIT bandHeightChanged(height);
}

QSize OnboardingHeader::sizeHint() const
{
    return {m_stack->sizeHint().width(), qMax(m_band, m_stack->sizeHint().height())};
}

void OnboardingHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void OnboardingHeader::place()
{
    // Bottom-aligned: as the band shrinks, the texts rise with it and the
    // icon leaves it at the top.
    const int stackHeight = m_stack->sizeHint().height();
    m_stack->setGeometry(0, height() - stackHeight, width(), stackHeight);
}
