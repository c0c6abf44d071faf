#pragma once

#include <QString>

// Where the catalogue lives: "Rollkeep/Rollkeep.db" in the user's data
// folder (~/.local/share, or $XDG_DATA_HOME).
class CatalogueLocation {
public:
    CatalogueLocation() = delete;

    // The catalogue file's path. Creates the folder, with its parents, when
    // missing; an existing folder is no error. Throws FileAccessError when
    // there is no data folder or the folder cannot be made.
    static QString databaseURL();

    // The path with every link of its folder resolved: the same catalogue
    // gives the same text however its folder is reached. The path as given
    // when the folder is not there.
    static QString resolved(const QString& cataloguePath);
};
