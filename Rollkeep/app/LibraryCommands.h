#pragma once

#include <QList>
#include <QObject>

class QAction;
class QMenu;
class UserDefaults;

// The View menu: show or hide the inspector, the "Library" submenu that
// switches the sidebar's list and the "Inspectors" submenu that switches the
// inspector's page, each by writing its setting.
class LibraryCommands : public QObject {
    Q_OBJECT

public:
    explicit LibraryCommands(UserDefaults& defaults, QObject* parent = nullptr);

    QAction* inspectorAction() const { return m_inspector; }
    // "Film Rolls", "Cameras", "Lenses", "Film Stocks".
    const QList<QAction*>& libraryActions() const { return m_library; }
    // "Film Roll", "Photo", "Metadata".
    const QList<QAction*>& inspectorTabActions() const { return m_inspectorTabs; }

    void addTo(QMenu* menu);

private:
    QAction* m_inspector;
    QList<QAction*> m_library;
    QList<QAction*> m_inspectorTabs;
};
