#pragma once

#include <QWidget>

class QAbstractAnimation;
class QEasingCurve;

// The greeting at the top of the first two onboarding pages: the
// application's icon (visible on the first page only), "Welcome to" and the
// name, bottom-aligned in a band of 200 px. Without the icon the band is
// 85 px, which lifts the two texts into it; the icon keeps its place above
// them, fully transparent. The widget reaches above a band smaller than its
// content, so that a fading icon is not cut off: its parent places it by
// the band (bandHeight) and lets the part above overlap.
class OnboardingHeader : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal imageOpacity READ imageOpacity WRITE setImageOpacity)
    Q_PROPERTY(int bandHeight READ bandHeight WRITE setBandHeight NOTIFY bandHeightChanged)

public:
    explicit OnboardingHeader(bool withImage, QWidget* parent = nullptr);

    // The height of the band with or without the icon.
    static int bandHeightFor(bool withImage) { return withImage ? 200 : 85; }

    // Where the header is going: what the last change asked for.
    bool withImage() const { return m_withImage; }
    // Shows or hides the icon at once.
    void setWithImage(bool withImage);
    // The same change as an animation, not yet started: the icon fades while
    // the band grows or shrinks and the texts move with it.
    QAbstractAnimation* animateWithImage(bool withImage, const QEasingCurve& curve, int milliseconds);

    QWidget* icon() const;
    qreal imageOpacity() const;
    void setImageOpacity(qreal opacity);
    int bandHeight() const { return m_band; }
    void setBandHeight(int height);

    QSize sizeHint() const override;

Q_SIGNALS:
    void bandHeightChanged(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Icon;

    void place();

    bool m_withImage;
    int m_band = 0;
    QWidget* m_stack;
    Icon* m_icon;
};
