#pragma once

#include <QObject>

class QAction;
class QMenu;
class QWidget;

// The Help menu: "Rollkeep Help", the maker's web site under the maker's
// name, "Follow Us", then the updater's "Check for Updates…" and "About
// Rollkeep".
class HelpCommands : public QObject {
    Q_OBJECT

public:
    explicit HelpCommands(QWidget* window, QObject* parent = nullptr);

    QAction* helpAction() const { return m_help; }
    QAction* makerAction() const { return m_maker; }
    QAction* followUsAction() const { return m_followUs; }
    QAction* aboutAction() const { return m_about; }

    // The application's "Check for Updates…" goes before "About Rollkeep".
    void addTo(QMenu* menu, QAction* checkForUpdates);

private:
    QWidget* m_window;
    QAction* m_help;
    QAction* m_maker;
    QAction* m_followUs;
    QAction* m_about;
};
