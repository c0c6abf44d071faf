#include "RollkeepApp.h"
#include "RollkeepError.h"
#include "StartupFailure.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char* argv[])
{
    // Without a display the toolkit would abort with its own error.
    if (!StartupFailure::hasDisplay(argc, argv)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(StartupFailure::noDisplayMessage(QString::fromLocal8Bit(argv[0]))));
        return 1;
    }
    RollkeepApp::setApplicationIdentity();
    QApplication application(argc, argv);

    std::unique_ptr<RollkeepApp> rollkeep;
    try {
        rollkeep = std::make_unique<RollkeepApp>();
    } catch (const RollkeepError& error) {
        return StartupFailure::reportCatalogueFailure(error.description(), error.recoverySuggestion());
    } catch (const std::exception& error) {
        return StartupFailure::reportCatalogueFailure(QString::fromLocal8Bit(error.what()));
    }
    rollkeep->showMainWindow();
    return application.exec();
}
