#pragma once

#include <QLoggingCategory>

// The onboarding's log: "Rollkeep.OnboardingManager".
Q_DECLARE_LOGGING_CATEGORY(lcOnboardingManager)
