#include "FilmRollCommands.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "FileManagerReveal.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"
#include "ObservedQueries.h"
#include "RollManager.h"
#include "RollkeepError.h"
#include "StoreError.h"
#include "UserDefaults.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

std::optional<FilmRoll> selectedRoll(AppContext& context)
{
    try {
        return context.database.read([&](Database& database) { return context.activity.selectedRoll(database); });
    } catch (const RollkeepError&) {
        return std::nullopt;
    }
}

} // namespace

FilmRollCommands::FilmRollCommands(AppContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_addRoll(new QAction(u"Add Roll"_s, this))
    , m_refreshFolder(new QAction(u"Refresh Folder"_s, this))
    , m_showInFolder(new QAction(u"Show in Folder"_s, this))
    , m_writeMetadata(new QAction(u"Write Metadata"_s, this))
    , m_catalogueChanged(new QTimer(this))
{
    m_addRoll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    m_refreshFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    m_writeMetadata->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(m_addRoll, &QAction::triggered, this, &FilmRollCommands::addRoll);
    connect(m_refreshFolder, &QAction::triggered, this, &FilmRollCommands::refreshFolder);
    connect(m_showInFolder, &QAction::triggered, this, &FilmRollCommands::showInFolder);
    connect(m_writeMetadata, &QAction::triggered, this, &FilmRollCommands::writeMetadata);

    connect(&context.activity, &ActivityManager::selectedRollIDChanged, this, &FilmRollCommands::updateEnabled);
    connect(&context.activity, &ActivityManager::metadataWritingChanged, this, &FilmRollCommands::applyEnabled);
    // A burst of writes (an import of many photos) is answered once.
    m_catalogueChanged->setSingleShot(true);
    m_catalogueChanged->setInterval(0);
    connect(m_catalogueChanged, &QTimer::timeout, this, &FilmRollCommands::updateEnabled);
    connect(&context.database, &DatabaseQueue::databaseChanged, this, [this](const QSet<QString>& tables) {
        if (tables.contains(FilmRoll::databaseTableName()) || tables.contains(FilmPhoto::databaseTableName()))
            m_catalogueChanged->start();
    });
    updateEnabled();
}

void FilmRollCommands::addTo(QMenu* menu)
{
    menu->addAction(m_addRoll);
    menu->addSeparator();
    menu->addAction(m_refreshFolder);
    menu->addAction(m_showInFolder);
    menu->addSeparator();
    menu->addAction(m_writeMetadata);
    connect(menu, &QMenu::aboutToShow, this, &FilmRollCommands::updateEnabled);
}

void FilmRollCommands::updateEnabled()
{
    // What is known of the selected roll is applied at once; its row and
    // photo count are read on the database queue, never waited for here,
    // and only the answer to the last question is taken.
    const std::optional<qint64> rollID = m_context.activity.selectedRollID();
    if (m_roll.rollID != rollID)
        m_roll = RollState{rollID, false, false};
    applyEnabled();
    if (!rollID)
        return;
    const quint64 asked = ++m_asked;
    m_context.database
        .readAsync([rollID](Database& database) {
            const std::optional<FilmRoll> roll = FilmRoll::fetchOne(database, rollID);
            return RollState{rollID, roll && roll->isDirectory(),
                             roll && FilmRoll::ImageCount{*rollID}.fetch(database) > 0};
        })
        .then(this,
              [this, asked](const RollState& state) {
                  if (asked != m_asked)
                      return;
                  m_roll = state;
                  applyEnabled();
              })
        .onFailed([] {});
}

void FilmRollCommands::applyEnabled()
{
    const std::optional<qint64> rollID = m_context.activity.selectedRollID();
    const bool known = m_roll.rollID == rollID;
    const bool writing = m_context.activity.isWriting(rollID);
    const bool hasFolder = known && m_roll.hasFolder;
    m_refreshFolder->setEnabled(hasFolder && !writing);
    m_showInFolder->setEnabled(hasFolder);
    m_writeMetadata->setEnabled(rollID && !writing && known && m_roll.hasPhotos);
}

void FilmRollCommands::addRoll()
{
    ActivityManager* activity = &m_context.activity;
    m_context.rollManager.addRoll(m_context.defaults.fileSource())
        .then(this, [activity](const FilmRoll& roll) { activity->selectRoll(roll); })
        .onFailed([] {});
}

void FilmRollCommands::refreshFolder()
{
    const std::optional<FilmRoll> roll = selectedRoll(m_context);
    if (!roll)
        return;
    // The photo table follows through its queries. A folder that is not
    // there (an unplugged drive) is said so; a listing is never mistaken for
    // an empty folder, so no photo is lost.
    const QString folder = roll->directoryURL.value_or(QString());
    m_context.database.writeAsync([roll = *roll](Database& database) { roll.readDirectoryContents(database); })
        .onFailed(this, [this, folder](const StoreError& error) {
            // Any other failure is dropped, as before.
            if (error.kind() == StoreError::Kind::folderListing && !QFileInfo::exists(folder))
                m_context.activity.reportError(MetadataWriteError::folderMissing(folder));
        })
        .onFailed([] {});
}

void FilmRollCommands::showInFolder()
{
    const std::optional<FilmRoll> roll = selectedRoll(m_context);
    if (roll && roll->directoryURL)
        FileManagerReveal::showItems({*roll->directoryURL});
}

void FilmRollCommands::writeMetadata()
{
    if (const std::optional<qint64> rollID = m_context.activity.selectedRollID())
        m_context.activity.writeMetadata(*rollID, false);
}
