#pragma once

#include <QString>

#include <optional>

// How the application ends when it cannot start: one clear message and exit
// status 1, never an abort.
class StartupFailure {
public:
    StartupFailure() = delete;

    // Whether a window can be shown: a display is named in the environment,
    // or a Qt platform is chosen explicitly (QT_QPA_PLATFORM or -platform).
    static bool hasDisplay(int argc, char** argv);
    // The one line said instead of the toolkit's platform error.
    static QString noDisplayMessage(const QString& program);

    // Tells the user why the catalogue could not be opened: on standard
    // error, and in a message box when there is a screen to show it on.
    // Call with the application object in place. Returns the exit status.
    static int reportCatalogueFailure(const QString& description,
                                      const std::optional<QString>& recoverySuggestion = std::nullopt);

    // Tells the user, in the same two ways, that the Rollkeep already
    // running on the catalogue did not answer, so this start opens nothing.
    // Returns the exit status.
    static int reportInstanceNotAnswering(const QString& cataloguePath);

private:
    // The line on standard error, then the alert when there is a screen.
    static void report(const QString& line, const QString& headline, const QString& explanation);
};
