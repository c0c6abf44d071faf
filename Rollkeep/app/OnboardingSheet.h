#pragma once

#include <QDialog>

struct AppContext;

// The first-run sheet over the main window: window-modal, shown at launch
// until onboarding is complete, holding the onboarding steps.
class OnboardingSheet : public QDialog {
    Q_OBJECT

public:
    OnboardingSheet(AppContext& context, QWidget* mainWindow);
};
