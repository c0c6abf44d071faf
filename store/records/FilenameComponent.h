#pragma once

#include <QString>
#include <QVariantList>

// What cameras, lenses and film stocks share for scan file names.
//
// A record's `filename()` is its component of a scan file name: its custom
// name when set, else its default component; neither holds a character no
// file name can hold. A record type's `search(filename)` gives the filter
// that finds the records whose search term (custom name, else make and
// model, or name and speed, run together) occurs in a scan's file name
// without extension; the SQL function fnSearch does the matching
// (FileNameSearch), which finds every record in a name its component made.
struct SqlFilter {
    QString sql;         // an SQL expression over the table's unqualified columns
    QVariantList values; // bound to its parameters in order
};

namespace FilenameComponent {
// A default component: `text` without spaces (U+0020), "/" and NUL; other
// white space stays.
QString fromDefault(const QString& text);
// A custom name as the user wrote it, spaces and all, less "/" and NUL.
QString fromCustomName(const QString& text);
// The filter of cameras and lenses: their custom name, else make and model
// run together, within the scan's file name.
SqlFilter makeAndModelSearch(const QString& filename);
} // namespace FilenameComponent
