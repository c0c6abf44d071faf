/*
 * Assembles the main window's menu bar. The command objects are created first, as children of the
 * menu bar object, and then fill the menus made for them; entries handed in by the application are
 * placed between theirs.
 */
#include "MenuBar.h"

#include "AppContext.h"
#include "ContentView.h"
#include "EditCommands.h"
#include "FileCommands.h"
#include "FilmRollCommands.h"
#include "HelpCommands.h"
#include "LibraryCommands.h"
#include "MainWindow.h"
#include "ModelsBackupTransfer.h"
#include "NewModelCommands.h"
#include "RollTabCommands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

// Members are initialised in the order the header declares them. The backup must come before the
// file commands and the roll commands before the new-model commands, because both are dereferenced
// to build the later ones. A window without a content view gives the edit commands a null
// inspector.
MenuBar::MenuBar(AppContext& context, MainWindow* window, const ApplicationActions& application)
    : QObject(window)
    , m_window(window)
    , m_backup(new ModelsBackupTransfer(context, window, this))
    , m_filmRolls(new FilmRollCommands(context, this))
    , m_new(new NewModelCommands(context, *m_filmRolls, this))
    , m_file(new FileCommands(context.activity, *m_backup, this))
    , m_edit(new EditCommands(window->contentView() ? window->contentView()->inspector() : nullptr, this))
    , m_library(new LibraryCommands(context.defaults, this))
    , m_help(new HelpCommands(window, this))
    , m_minimize(new QAction(u"Minimize"_s, this))
{
    QMenuBar* bar = window->menuBar();

    QMenu* file = bar->addMenu(u"&File"_s);
    m_new->addTo(file->addMenu(u"&New"_s));
    file->addSeparator();
    m_file->addTo(file);
    file->addSeparator();
    file->addAction(application.showSettings);
    file->addSeparator();
    file->addAction(application.quit);

    m_edit->addTo(bar->addMenu(u"&Edit"_s));
    m_library->addTo(bar->addMenu(u"&View"_s));
    m_filmRolls->addTo(bar->addMenu(u"F&ilm Roll"_s));

    QMenu* windows = bar->addMenu(u"&Window"_s);
    m_minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(m_minimize, &QAction::triggered, window, &QWidget::showMinimized);
    windows->addAction(m_minimize);
    windows->addSeparator();
    // The roll tab commands are dereferenced here, so they must be given, unlike the update
    // action, which the Help menu accepts as null.
    windows->addActions({application.rollTabs->previousAction(), application.rollTabs->nextAction()});
    windows->addSeparator();
    windows->addAction(application.showMainWindow);

    m_help->addTo(bar->addMenu(u"&Help"_s), application.checkForUpdates);
}

QMenu* MenuBar::menu(const QString& title) const
{
    for (QAction* action : m_window->menuBar()->actions()) {
        // Mnemonic marks are removed from a copy of the text, so "F&ilm Roll" is found as "Film
        // Roll". The comparison is case-sensitive, and an unknown title gives null.
        if (action->menu() && action->text().remove(u'&') == title)
            return action->menu();
    }
    return nullptr;
}
