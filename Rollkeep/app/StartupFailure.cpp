#include "StartupFailure.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

bool StartupFailure::hasDisplay(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

QString StartupFailure::noDisplayMessage(const QString& program)
{
    return u"Rollkeep needs a graphical display and none was found (DISPLAY and WAYLAND_DISPLAY are unset); "
           u"to run it on a virtual one: xvfb-run -a "_s
        + program;
}

int StartupFailure::reportCatalogueFailure(const QString& description, const std::optional<QString>& recoverySuggestion)
{
    const QString explanation
        = recoverySuggestion && !recoverySuggestion->isEmpty() ? description + u' ' + *recoverySuggestion : description;
    std::fprintf(stderr, "Rollkeep could not open its catalogue: %s\n", qUtf8Printable(explanation));
    std::fflush(stderr);
    const QString platform = QGuiApplication::platformName();
    if (platform != u"offscreen" && platform != u"minimal") {
        QMessageBox box(QMessageBox::Critical, u"Rollkeep"_s, u"Rollkeep could not open its catalogue."_s,
                        QMessageBox::Ok);
        box.setInformativeText(explanation);
        box.exec();
    }
    return 1;
}
