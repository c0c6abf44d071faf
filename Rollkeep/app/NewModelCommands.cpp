/*
 * Makes four actions for creating things and wires each straight to the object that does the work:
 * a roll goes to FilmRollCommands, a camera, lens or film stock to the activity manager. The
 * actions belong to this object; addTo only lists them in a menu, which does not own them.
 */
#include "NewModelCommands.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "FilmRollCommands.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

NewModelCommands::NewModelCommands(AppContext& context, FilmRollCommands& filmRolls, QObject* parent)
    : QObject(parent)
    , m_filmRoll(new QAction(u"Film Roll"_s, this))
    , m_camera(new QAction(u"Camera\u2026"_s, this))
    , m_lens(new QAction(u"Lens\u2026"_s, this))
    , m_filmStock(new QAction(u"Film Stock\u2026"_s, this))
{
    // All four shortcuts build on Ctrl+N; Shift, Alt or both together tell the other three apart.
    m_filmRoll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    m_camera->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    m_lens->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    m_filmStock->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_N));
    ActivityManager* activity = &context.activity;
    connect(m_filmRoll, &QAction::triggered, &filmRolls, &FilmRollCommands::addRoll);
    connect(m_camera, &QAction::triggered, activity, &ActivityManager::createCamera);
    connect(m_lens, &QAction::triggered, activity, &ActivityManager::createLens);
    connect(m_filmStock, &QAction::triggered, activity, &ActivityManager::createFilm);
}

void NewModelCommands::addTo(QMenu* menu)
{
    menu->addActions({m_filmRoll, m_camera, m_lens, m_filmStock});
}
