#pragma once

#include <QObject>

class EditCommands;
class FileCommands;
class FilmRollCommands;
class HelpCommands;
class LibraryCommands;
class ModelsBackupTransfer;
class NewModelCommands;
class QAction;
class QMainWindow;
class QMenu;
class RollTabCommands;
class MainWindow;
struct AppContext;

// The main window's menus: File, Edit, View, Film Roll, Window and Help.
// Owned by the window; the actions that belong to the application (the
// main window's own entry, settings, quit, the update check, the roll tabs)
// are handed in.
class MenuBar : public QObject {
    Q_OBJECT

public:
    struct ApplicationActions {
        QAction* showMainWindow;
        QAction* showSettings;
        QAction* quit;
        QAction* checkForUpdates;
        RollTabCommands* rollTabs;
    };

    MenuBar(AppContext& context, MainWindow* window, const ApplicationActions& application);

    FileCommands* fileCommands() const { return m_file; }
    NewModelCommands* newModelCommands() const { return m_new; }
    EditCommands* editCommands() const { return m_edit; }
    LibraryCommands* libraryCommands() const { return m_library; }
    FilmRollCommands* filmRollCommands() const { return m_filmRolls; }
    HelpCommands* helpCommands() const { return m_help; }
    ModelsBackupTransfer* backup() const { return m_backup; }
    QAction* minimizeAction() const { return m_minimize; }

    // The top-level menu with that title ("File", "Film Roll"…), by its
    // text without mnemonics.
    QMenu* menu(const QString& title) const;

private:
    QMainWindow* m_window;
    ModelsBackupTransfer* m_backup;
    FilmRollCommands* m_filmRolls;
    NewModelCommands* m_new;
    FileCommands* m_file;
    EditCommands* m_edit;
    LibraryCommands* m_library;
    HelpCommands* m_help;
    QAction* m_minimize;
};
