#pragma once

#include <QStringList>

// Shows files in the desktop's file manager, selected: through the
// freedesktop file-manager interface on the session bus
// (org.freedesktop.FileManager1.ShowItems) when a file manager offers it,
// else by opening the folder of each file (once per folder). Returns at once;
// the file manager is never waited for.
namespace FileManagerReveal {

void showItems(const QStringList& paths);

// The distinct folders of the paths, in first-seen order: what is opened
// when no file manager can select items.
QStringList folders(const QStringList& paths);

} // namespace FileManagerReveal
