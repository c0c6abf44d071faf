#pragma once

#include <QObject>

class QAction;
class QKeyEvent;
class QWidget;

// The shortcut of a window's command runs that command wherever the
// keyboard focus is in the window. A text or date field claims some of the
// keys the menus use (a line edit takes Ctrl+E as "end of line", and a date
// edit does through its line edit), and the command would then not run
// while the user believes it did. Installed once on the application, this
// filter gives every key of an enabled command of the focused window to the
// command, claimed or not; and before a command runs from its shortcut, the
// edit pending in the focused field is taken as FocusedEdit::commit() takes
// it, so that the command acts on what the field shows.
//
// Ctrl+W closes a dialog that has no command of its own for it, as Escape
// does (rejected), wherever the focus is in it.
//
// The keys that edit the field's own text (cut, copy, paste, select all,
// undo, redo) stay the field's: the Edit menu's entries hand them to the
// focused control anyway.
class CommandShortcuts : public QObject
{
    Q_OBJECT

public:
    // Installs the one filter on the application; again does nothing.
    static void install();

    // The enabled command of the widget's window that has the key as a
    // shortcut: an action of the window or of its menu bar's menus. None
    // for a key that edits text.
    static QAction* commandFor(QWidget* focus, const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
