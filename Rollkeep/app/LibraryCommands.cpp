/*
 * Ties the View menu to the user's settings. The entries write a setting instead of touching the
 * views, and the inspector entry also listens to its setting, so a change made elsewhere shows in
 * the check mark.
 */
#include "LibraryCommands.h"

#include "UserDefaults.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

LibraryCommands::LibraryCommands(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_inspector(new QAction(u"Show Inspector"_s, this))
{
    m_inspector->setCheckable(true);
    m_inspector->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    // The stored state is applied before the connections exist, so building the menu does not
    // write the setting back.
    m_inspector->setChecked(defaults.showInspector());
    connect(m_inspector, &QAction::toggled, &defaults, &UserDefaults::setShowInspector);
    // The two connections do not chase each other: setChecked() emits toggled() only when the
    // state really changes.
    connect(&defaults, &UserDefaults::showInspectorChanged, m_inspector, &QAction::setChecked);

    // Entry, shortcut digit and the stored tab, in menu order.
    const struct {
        QString title;
        Qt::Key key;
        // The stored number is independent of the menu position: Ctrl+1 is "Film Rolls" and stores
        // 3, while Ctrl+2 is "Cameras" and stores 0. Reordering the entries must keep these pairs
        // together.
        int tab;
    } library[] = {{u"Film Rolls"_s, Qt::Key_1, 3}, {u"Cameras"_s, Qt::Key_2, 0},
                   {u"Lenses"_s, Qt::Key_3, 1}, {u"Film Stocks"_s, Qt::Key_4, 2}};
    for (const auto& entry : library) {
        auto* action = new QAction(entry.title, this);
        action->setShortcut(QKeySequence(Qt::CTRL | entry.key));
        // The tab is captured by value, since the table is gone once the constructor returns.
        connect(action, &QAction::triggered, &defaults, [&defaults, tab = entry.tab] { defaults.setTabSelection(tab); });
        m_library.append(action);
    }
    const struct {
        QString title;
        Qt::Key key;
        int tab;
    } inspectors[] = {{u"Film Roll"_s, Qt::Key_1, 0}, {u"Photo"_s, Qt::Key_2, 1}, {u"Metadata"_s, Qt::Key_3, 2}};
    for (const auto& entry : inspectors) {
        auto* action = new QAction(entry.title, this);
        // The digits repeat those of the library entries; the added Alt keeps the shortcuts apart.
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | entry.key));
        connect(action, &QAction::triggered, &defaults,
                [&defaults, tab = entry.tab] { defaults.setInspectorTabSelection(tab); });
        m_inspectorTabs.append(action);
    }
}

void LibraryCommands::addTo(QMenu* menu)
{
    menu->addAction(m_inspector);
    menu->addSeparator();
    menu->addMenu(u"Library"_s)->addActions(m_library);
    menu->addMenu(u"Inspectors"_s)->addActions(m_inspectorTabs);
}
