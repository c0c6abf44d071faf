/*
 * Defines the logging category that the onboarding manager writes to.
 */
#include "OnboardingLog.h"

Q_LOGGING_CATEGORY(lcOnboardingManager, "Rollkeep.OnboardingManager")
