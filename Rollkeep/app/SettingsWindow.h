#pragma once

#include <QDialog>

class QTabWidget;
class SoftwareUpdater;
struct AppContext;

// The settings window: non-modal, 600 pixels wide on every tab, its height
// following the selected tab (scrolling it on a screen too short for it).
// Tabs "General", "Film Processes", "Updates".
class SettingsWindow : public QDialog {
    Q_OBJECT

public:
    SettingsWindow(AppContext& context, SoftwareUpdater& updater, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }

private:
    // Sizes the window to the selected tab's content.
    void fitSelectedTab();

    QTabWidget* m_tabs;
};
