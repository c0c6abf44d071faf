#pragma once

#include <QList>
#include <QString>

#include <optional>

// The pages of the first-run onboarding, in the order they are shown; the
// film stock is asked for before the camera and the lens. Stepping through
// them: OnboardingStepCases.h.
enum class OnboardingStep { welcome = 0, features = 1, defaultModels = 2, film = 3, camera = 4, lens = 5, folder = 6 };

namespace OnboardingSteps {

// "Welcome", "Features", "Default Films", "Film Stock", "Camera", "Lens", "Import Photos".
QString title(OnboardingStep step);
// The steps the progress marks stand for: every step after the features.
QList<OnboardingStep> progressSteps();
// The step of a raw value 0…6; nothing for any other number.
std::optional<OnboardingStep> fromRawValue(int rawValue);
inline int rawValue(OnboardingStep step) { return int(step); }

} // namespace OnboardingSteps
