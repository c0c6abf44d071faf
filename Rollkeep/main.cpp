#include "CatalogueInstance.h"
#include "CatalogueLocation.h"
#include "EndingInstanceWait.h"
#include "FreedMemory.h"
#include "RollkeepApp.h"
#include "RollkeepError.h"
#include "StartupFailure.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Ends a failed start as StartupFailure says; nothing when `start` went well.
template <typename Start>
std::optional<int> failureOf(Start&& start)
{
    try {
        start();
    } catch (const RollkeepError& error) {
        return StartupFailure::reportCatalogueFailure(error.description(), error.recoverySuggestion());
    } catch (const std::exception& error) {
        return StartupFailure::reportCatalogueFailure(QString::fromLocal8Bit(error.what()));
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    // Without a display the toolkit would abort with its own error.
    if (!StartupFailure::hasDisplay(argc, argv)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(StartupFailure::noDisplayMessage(QString::fromLocal8Bit(argv[0]))));
        return 1;
    }
    FreedMemory::keepForReuse();
    RollkeepApp::setApplicationIdentity();
    QApplication application(argc, argv);

    // Runs once per catalogue: a second start hands over and leaves.
    std::unique_ptr<CatalogueInstance> instance;
    if (const std::optional<int> failed
        = failureOf([&] { instance = std::make_unique<CatalogueInstance>(CatalogueLocation::databaseURL()); }))
        return *failed;
    CatalogueInstance::Claim claim = instance->claim();
    // The last window was quit while its scans are still written: this
    // start opens once that instance has ended.
    if (claim == CatalogueInstance::Claim::finishing) {
        const std::optional<CatalogueInstance::Claim> waited = EndingInstanceWait::wait(*instance);
        if (!waited)
            return 0;
        claim = *waited;
    }
    switch (claim) {
    case CatalogueInstance::Claim::first:
        break;
    case CatalogueInstance::Claim::handedOver:
    case CatalogueInstance::Claim::finishing:
        return 0;
    case CatalogueInstance::Claim::notAnswering:
        return StartupFailure::reportInstanceNotAnswering(instance->cataloguePath());
    }

    std::unique_ptr<RollkeepApp> rollkeep;
    if (const std::optional<int> failed = failureOf([&] { rollkeep = std::make_unique<RollkeepApp>(); }))
        return *failed;
    QObject::connect(instance.get(), &CatalogueInstance::activationRequested, rollkeep.get(),
                     &RollkeepApp::answerAnotherStart);
    QObject::connect(rollkeep.get(), &RollkeepApp::finishingWritesBeforeQuit, instance.get(),
                     &CatalogueInstance::answerFinishing);
    rollkeep->showMainWindow();
    const int status = application.exec();
    // The catalogue is closed next: a start made meanwhile waits for the lock.
    instance->stopAnswering();
    return status;
}
