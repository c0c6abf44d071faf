#pragma once

#include <QString>

// The exiftool configuration file the application ships. exiftool needs a
// real file, so the copy compiled into the program is written once per run
// into the application's private working folder.
class ExiftoolConfigFile {
public:
    // The file's path; throws ExiftoolError (launchFailed) when it cannot be
    // written.
    static QString path();
    // The configuration text itself.
    static QByteArray contents();
};
