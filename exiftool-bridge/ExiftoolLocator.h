#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Finds the exiftool program: a location given by the caller (or a
// setting the caller read), else the application's resources folder, else
// PATH. Nothing here aborts: a miss reports every place looked at.
class ExiftoolLocator {
public:
    struct Result {
        // The absolute path of an executable file; empty when none was found.
        QString location;
        // Every place looked at, in order.
        QStringList searched;

        bool found() const { return !location.isEmpty(); }
    };

    // A given location is used as it stands (made absolute), found or not.
    static Result locate(const std::optional<QString>& given = std::nullopt);
    // The same, searching `pathVariable` instead of the process's PATH.
    static Result locate(const std::optional<QString>& given, const QString& pathVariable);

    // The folders that may hold the application's resources, in order:
    // "share/rollkeep" beside the binary and in the binary's parent folder.
    static QStringList resourceFolders();

    // Whether `path` names an existing regular file the user may execute.
    static bool isExecutableFile(const QString& path);
};
