#pragma once

#include <QObject>

class ActivityManager;
class QAction;
class QWidget;

// "Show Previous Film Roll Tab" (Ctrl+Shift+Tab) and "Show Next Film Roll
// Tab" (Ctrl+Tab): step the roll selection of the application's activity
// manager, wrapping around. Both are always enabled and act on the
// application's state, so every window of the application carries them.
class RollTabCommands : public QObject {
    Q_OBJECT

public:
    explicit RollTabCommands(ActivityManager& activity, QObject* parent = nullptr);

    QAction* previousAction() const { return m_previous; }
    QAction* nextAction() const { return m_next; }

    // Makes both shortcuts work anywhere in the window.
    void addTo(QWidget* window);

private:
    QAction* m_previous;
    QAction* m_next;
};
