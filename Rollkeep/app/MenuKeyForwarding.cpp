/*
 * Lets menu shortcuts of the main window work while another window has the keyboard. An event
 * filter on that window looks up the key in the main window's menus and, on a match, triggers the
 * command there and consumes the key.
 */
#include "MenuKeyForwarding.h"

#include "AppLog.h"
#include "FocusedEdit.h"
#include "MainWindow.h"
#include "RollkeepApp.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <functional>

MenuKeyForwarding::MenuKeyForwarding(QWidget* window, RollkeepApp& app)
    : QObject(window)
    , m_app(app)
{
    window->installEventFilter(this);
}

QAction* MenuKeyForwarding::menuCommandFor(QMainWindow* mainWindow, const QKeyEvent& key)
{
    // Plain and shifted keys are ordinary typing and stay with the window.
    if (!mainWindow || key.modifiers() == Qt::NoModifier || key.modifiers() == Qt::ShiftModifier)
        return nullptr;
    const QKeySequence pressed(key.keyCombination());
    // The search goes down into submenus by calling itself, which is why it is a named
    // std::function. Disabled actions are found too, so the caller can answer them.
    const std::function<QAction*(const QList<QAction*>&)> search = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* action : actions) {
            if (action->menu()) {
                if (QAction* found = search(action->menu()->actions()))
                    return found;
            } else if (action->shortcuts().contains(pressed)) {
                return action;
            }
        }
        return nullptr;
    };
    return search(mainWindow->menuBar()->actions());
}

bool MenuKeyForwarding::eventFilter(QObject* watched, QEvent* event)
{
    // A key press gets here after the focused child has ignored it, so a field's own keys come
    // first.
    if (watched != parent() || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    QAction* command = menuCommandFor(m_app.mainWindow(), *key);
    if (!command)
        return false;
    if (!command->isEnabled()) {
        qCInfo(lcRollkeepApp, "\u201C%s\u201D cannot run now", qUtf8Printable(command->text().remove(u'&')));
        QApplication::beep();
        // The key is consumed although nothing ran, so that it does not travel on.
        return true;
    }
    qCInfo(lcRollkeepApp, "Running \u201C%s\u201D in the main window", qUtf8Printable(command->text().remove(u'&')));
    // The value being typed here is stored before the command runs, as a
    // command of this window would store it.
    FocusedEdit::commit();
    m_app.showMainWindow();
    command->trigger();
    return true;
}
