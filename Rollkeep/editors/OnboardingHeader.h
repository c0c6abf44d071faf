#pragma once

#include <QWidget>

class QLabel;

// The greeting at the top of the first two onboarding pages: the
// application's icon (on the first page only), "Welcome to" and the name.
// Without the icon the header is a band of 85 px holding the two texts.
class OnboardingHeader : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingHeader(bool withImage, QWidget* parent = nullptr);

    bool withImage() const { return m_withImage; }

private:
    bool m_withImage;
};
