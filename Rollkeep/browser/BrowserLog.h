#pragma once

#include <QLoggingCategory>

// The browser's logs: "<bundle id>.CollectionSidebar" for the library
// sidebar's deletions, "<bundle id>.FilmRollLabel" for roll renames.
Q_DECLARE_LOGGING_CATEGORY(lcCollectionSidebar)
Q_DECLARE_LOGGING_CATEGORY(lcFilmRollLabel)
