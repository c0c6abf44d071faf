#pragma once

#include <QWidget>

// The four features of the application, as rows of a symbol and two texts,
// on the second onboarding page.
class OnboardingFeatureList : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingFeatureList(QWidget* parent = nullptr);
};
