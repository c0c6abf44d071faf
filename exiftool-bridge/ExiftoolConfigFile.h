#pragma once

#include <QString>

// The exiftool configuration file the application ships. exiftool needs a
// real file, and runs it as Perl code, so the copy compiled into the
// program is kept in the private working folder and checked again before
// every start of exiftool: a file that differs, or anything else in its
// place, is replaced by the shipped text.
class ExiftoolConfigFile {
public:
    // Checks (or writes afresh) the file and gives its path; throws
    // ExiftoolError (launchFailed) naming the folder or the file when that
    // cannot be done.
    static QString path();
    // The configuration text itself.
    static QByteArray contents();
};
