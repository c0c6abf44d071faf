/*
 * Makes two actions that step the roll selection and puts them on the windows passed to addTo.
 * Each asks for the selected roll when it is triggered, so a step starts from the selection of
 * that moment.
 */
#include "RollTabCommands.h"

#include "ActivityManager.h"

#include <QAction>
#include <QWidget>

using namespace Qt::StringLiterals;

RollTabCommands::RollTabCommands(ActivityManager& activity, QObject* parent)
    : QObject(parent)
    , m_previous(new QAction(u"Show Previous Film Roll Tab"_s, this))
    , m_next(new QAction(u"Show Next Film Roll Tab"_s, this))
{
    // Shift+Tab arrives as Backtab on most keyboards; both spellings count.
    m_previous->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)});
    m_next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    // Failures of the stepping are dropped.
    connect(m_previous, &QAction::triggered, &activity,
            [&activity] { activity.selectPreviousRoll(activity.selectedRollID()).onFailed([] {}); });
    connect(m_next, &QAction::triggered, &activity,
            [&activity] { activity.selectNextRoll(activity.selectedRollID()).onFailed([] {}); });
}

void RollTabCommands::addTo(QWidget* window)
{
    // A window does not take ownership of the actions, so the same two can serve several windows.
    window->addActions({m_previous, m_next});
}
