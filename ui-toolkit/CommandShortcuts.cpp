#include "CommandShortcuts.h"

#include "DismissSheet.h"
#include "FocusedEdit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <functional>

namespace {

const QString filterName = QStringLiteral("commandShortcuts");

bool editsText(const QKeyEvent& key)
{
    for (const QKeySequence::StandardKey editing : { QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste,
             QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo }) {
        if (key.matches(editing))
            return true;
    }
    return false;
}

bool hasShortcut(const QAction* action, const QKeySequence& pressed)
{
    if (!action->isEnabled())
        return false;
    for (const QKeySequence& shortcut : action->shortcuts()) {
        if (shortcut == pressed)
            return true;
    }
    return false;
}

// Ctrl+W closes a dialog (a sheet, an alert, a file panel) as Escape does:
// it rejects it, so its presenter sees it end unchosen, and a dialog that
// refuses Escape refuses this too. Only the key's first receiver acts on
// it, the focused control or else the active window; a window's own command
// for the key (a "Close Window") comes first.
bool closesDialog(QObject* watched, const QKeyEvent& key)
{
    if (QKeySequence(key.keyCombination()) != QKeySequence(Qt::CTRL | Qt::Key_W))
        return false;
    QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (watched != first || !first || !qobject_cast<QDialog*>(first->window()))
        return false;
    return !CommandShortcuts::commandFor(first, key);
}

} // namespace

void CommandShortcuts::install()
{
    if (qApp->findChild<QObject*>(filterName, Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new CommandShortcuts(qApp);
    filter->setObjectName(filterName);
    qApp->installEventFilter(filter);
}

QAction* CommandShortcuts::commandFor(QWidget* focus, const QKeyEvent& key)
{
    if (!focus || editsText(key))
        return nullptr;
    const QKeySequence pressed(key.keyCombination());
    QWidget* window = focus->window();
    for (QAction* action : window->actions()) {
        if (hasShortcut(action, pressed))
            return action;
    }
    QAction* found = nullptr;
    const std::function<void(const QList<QAction*>&)> search = [&](const QList<QAction*>& actions) {
        for (QAction* action : actions) {
            if (found)
                return;
            if (action->menu())
                search(action->menu()->actions());
            else if (hasShortcut(action, pressed))
                found = action;
        }
    };
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        search(bar->actions());
    return found;
}

bool CommandShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    // The command's own shortcut event, once the key was matched in the
    // focused window: the edit is taken now, so that an alert it raises
    // (a value the catalogue refused) cannot keep the command from running.
    if (event->type() == QEvent::Shortcut && qobject_cast<QAction*>(watched)) {
        FocusedEdit::commit();
        return false;
    }
    if (event->type() == QEvent::KeyPress && closesDialog(watched, *static_cast<QKeyEvent*>(event))) {
        dismissSheet(static_cast<QWidget*>(watched)->window());
        return true;
    }
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
        return false;
    if (!commandFor(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event)))
        return false;
    // Left unclaimed, by the focused control and by its parents to which the
    // key then travels, the key goes to the shortcut of the command.
    event->ignore();
    return true;
}
