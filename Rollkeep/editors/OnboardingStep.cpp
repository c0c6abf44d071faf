/*
 * Supplies the onboarding steps' translated titles and finds steps through CaseList's allCases, so
 * a step missing from that list gets no progress mark and can't be found by its number.
 */
#include "OnboardingStepCases.h"

#include <QCoreApplication>

QString OnboardingSteps::title(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::welcome:
        return QCoreApplication::translate("Onboarding", "Welcome");
    case OnboardingStep::features:
        return QCoreApplication::translate("Onboarding", "Features");
    case OnboardingStep::defaultModels:
        return QCoreApplication::translate("Onboarding", "Default Films");
    case OnboardingStep::film:
        return QCoreApplication::translate("Onboarding", "Film Stock");
    case OnboardingStep::camera:
        return QCoreApplication::translate("Onboarding", "Camera");
    case OnboardingStep::lens:
        return QCoreApplication::translate("Onboarding", "Lens");
    case OnboardingStep::folder:
        return QCoreApplication::translate("Onboarding", "Import Photos");
    }
    // Reached only by a value that is no named step, such as one cast from a stray number; the
    // title is then empty.
    return {};
}

QList<OnboardingStep> OnboardingSteps::progressSteps()
{
    QList<OnboardingStep> steps;
    for (OnboardingStep step : CaseList<OnboardingStep>::allCases) {
        // Raw values 0 and 1 are passed over, so 2 to 6 remain: five steps, from defaultModels to
        // folder.
        if (rawValue(step) > 1)
            steps.append(step);
    }
    return steps;
}

std::optional<OnboardingStep> OnboardingSteps::fromRawValue(int raw)
{
    for (OnboardingStep step : CaseList<OnboardingStep>::allCases) {
        if (rawValue(step) == raw)
            return step;
    }
    return std::nullopt;
}
