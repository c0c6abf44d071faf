#pragma once

#include "CaseIterable.h"
#include "OnboardingStep.h"

#include <array>

// The onboarding's pages as a case list, for nextCase, previousCase,
// isFirstCase and isLastCase. Kept out of OnboardingStep.h, which headers
// that the meta-object compiler reads include.
template <> struct CaseList<OnboardingStep> {
    static constexpr std::array allCases{OnboardingStep::welcome, OnboardingStep::features,
                                         OnboardingStep::defaultModels, OnboardingStep::film,
                                         OnboardingStep::camera, OnboardingStep::lens, OnboardingStep::folder};
};
