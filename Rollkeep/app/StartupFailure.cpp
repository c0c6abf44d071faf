/*
 * Tells a user why start-up stopped. The two reporters each word one failure twice, as a
 * self-contained line for standard error and as a headline with an explanation for the alert, hand
 * both to report() and return 1 as the exit status. The display check and its message use no
 * application object, so they can run before one is created.
 */
#include "StartupFailure.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

bool StartupFailure::hasDisplay(int argc, char** argv)
{
    // A variable that is set but empty counts as unset.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    // Starts at 1 to skip the program name; the value after the option is not looked at.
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
    // A missing or empty suggestion leaves the description alone, without a trailing space.
    const QString explanation
        = recoverySuggestion && !recoverySuggestion->isEmpty() ? description + u' ' + *recoverySuggestion : description;
    report(u"Rollkeep could not open its catalogue: "_s + explanation, u"Rollkeep could not open its catalogue."_s,
           explanation);
    return 1;
}

int StartupFailure::reportInstanceNotAnswering(const QString& cataloguePath)
{
    const QString advice = u"Quit that Rollkeep and start it again; if it does not react, end it (for example "
                           u"in the system monitor) first."_s;
    report(u"Rollkeep is already running on the catalogue %1, but it does not answer. "_s.arg(cataloguePath) + advice,
           u"Rollkeep is already running on this catalogue, but it does not answer."_s,
           u"The catalogue: %1\n\n"_s.arg(cataloguePath) + advice);
    return 1;
}

void StartupFailure::report(const QString& line, const QString& headline, const QString& explanation)
{
    // Written and flushed before the box, since exec() blocks until the user dismisses it.
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
    std::fflush(stderr);
    // These two platforms draw on no screen, so a modal box there would wait for a click nobody
    // can make.
    const QString platform = QGuiApplication::platformName();
    if (platform != u"offscreen" && platform != u"minimal") {
        QMessageBox box(QMessageBox::Critical, u"Rollkeep"_s, headline, QMessageBox::Ok);
        box.setInformativeText(explanation);
        // After the informative text, so that its label takes the format too.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}
