#pragma once

#include <QObject>

class QAction;
class RollkeepApp;
class QKeyEvent;
class QMainWindow;
class QWidget;

// A window without the main window's menus (a viewer, the settings) hands
// on the keys it has no use for that the main window's menus bind: the main
// window comes forward and the command runs there, as if chosen in its
// menu. A key whose command is disabled sounds the warning instead of
// vanishing without a trace. The window's own commands, and the keys its
// controls take, come first: only a key nothing in the window took arrives
// here.
class MenuKeyForwarding : public QObject {
    Q_OBJECT

public:
    MenuKeyForwarding(QWidget* window, RollkeepApp& app);

    // The command of the main window's menus that has the key as its
    // shortcut, enabled or not; none when there is none.
    static QAction* menuCommandFor(QMainWindow* mainWindow, const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RollkeepApp& m_app;
};
