#include "FilmRollCommands.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "FileManagerReveal.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"
#include "FocusedEdit.h"
#include "MetadataWriteError.h"
#include "ObservedQueries.h"
#include "RollFolderPresence.h"
#include "RollManager.h"
#include "StoreError.h"
#include "ThumbnailCache.h"
#include "UserDefaults.h"
#include "WhenFinished.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

using namespace Qt::StringLiterals;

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
    whenFinished(this,
        m_context.database.readAsync([rollID](Database& database) {
            const std::optional<FilmRoll> roll = FilmRoll::fetchOne(database, rollID);
            return RollState{rollID, roll && roll->isDirectory(),
                             roll && FilmRoll::ImageCount{*rollID}.fetch(database) > 0};
        }),
        [this, asked](const QFuture<RollState>& state) {
            if (asked != m_asked || state.resultCount() == 0)
                return;
            m_roll = state.result();
            applyEnabled();
        });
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
    whenFinished(this, m_context.rollManager.addRoll(m_context.defaults.fileSource()),
        [this](const QFuture<FilmRoll>& roll) {
            if (roll.resultCount() > 0)
                m_context.activity.selectRoll(roll.result());
        });
}

void FilmRollCommands::refreshFolder()
{
    if (const std::optional<qint64> rollID = m_context.activity.selectedRollID())
        refreshRollFolder(m_context, *rollID, this);
}

void FilmRollCommands::refreshRollFolder(AppContext& context, qint64 rollID, QObject* receiver)
{
    FocusedEdit::commit();
    // The roll is read, and its folder listed, on the database queue. The
    // photo table follows through its queries. A folder that is not there
    // (an unplugged drive) is said so, as is one that cannot be listed; a
    // failed listing is never mistaken for an empty folder, so no photo is
    // lost. Whether the folder is there is asked on the queue too: a network
    // share that is gone can take long to say.
    // Scans replaced under their names change no photo, so the thumbnails of
    // the roll's scans are checked as well. Scans whose names cannot be read
    // are left out, and the user is told to rename them.
    struct Refreshed {
        QStringList scans;
        QString folder;
        QStringList leftOut;
    };
    whenFinished(receiver,
        context.database.writeAsync([rollID](Database& database) {
            Refreshed refreshed;
            const std::optional<FilmRoll> roll = FilmRoll::fetchOne(database, rollID);
            if (!roll)
                return refreshed;
            try {
                refreshed.folder = roll->directoryURL.value_or(QString());
                refreshed.leftOut = roll->readDirectoryContents(database);
            } catch (const StoreError& error) {
                const QString folder = roll->directoryURL.value_or(QString());
                if (error.kind() != StoreError::Kind::folderListing)
                    throw;
                // An empty mount point where the roll's drive was is a folder
                // that is not there, as a missing one.
                if (!QFileInfo::exists(folder)
                    || RollFolderPresence::of(database, rollID).stateOf(folder)
                        == RollFolderPresence::State::emptyMountPoint)
                    throw MetadataWriteError::folderMissing(folder);
                throw MetadataWriteError::folderUnreadable(folder);
            }
            for (const FilmPhoto& photo : roll->images(database))
                refreshed.scans.append(photo.url);
            return refreshed;
        }),
        [&activity = context.activity](QFuture<Refreshed> refreshed) {
            if (refreshed.resultCount() > 0) {
                const Refreshed& done = refreshed.result();
                ThumbnailCache::shared().checkFiles(done.scans);
                if (!done.leftOut.isEmpty())
                    activity.reportError(MetadataWriteError::scansLeftOut(done.folder, done.leftOut));
                return;
            }
            try {
                refreshed.waitForFinished(); // gives the failure
            } catch (const MetadataWriteError& error) {
                activity.reportError(error);
            } catch (const std::exception&) {
                // Any other failure is dropped, as before.
            }
        });
}

void FilmRollCommands::showInFolder()
{
    const std::optional<qint64> rollID = m_context.activity.selectedRollID();
    if (!rollID)
        return;
    m_context.database
        .readAsync([rollID](Database& database) {
            const std::optional<FilmRoll> roll = FilmRoll::fetchOne(database, rollID);
            return roll ? roll->directoryURL : std::nullopt;
        })
        .then(qApp,
              [](const std::optional<QString>& folder) {
                  if (folder)
                      FileManagerReveal::showItems({*folder});
              })
        .onFailed([] {});
}

void FilmRollCommands::writeMetadata()
{
    if (const std::optional<qint64> rollID = m_context.activity.selectedRollID())
        writeRoll(m_context, *rollID);
}

void FilmRollCommands::writeRoll(AppContext& context, qint64 rollID)
{
    // Written with what the fields show: an edit still being typed is
    // stored first.
    FocusedEdit::commit();
    // A roll whose folder its watch found away (an unplugged drive) has no
    // scans to write: that is said, rather than each scan being missing.
    if (context.rollManager.awayRolls().contains(rollID)) {
        if (const std::optional<QString> folder = context.rollManager.storageCoordinatorFolder(rollID)) {
            context.activity.reportError(MetadataWriteError::folderMissing(*folder));
            return;
        }
    }
    // A roll whose folder is not watched, or whose arrivals the catalogue
    // could not take yet, is brought in step first; the scans still not in
    // the catalogue are named, since the write leaves them out.
    if (context.rollManager.mayLagBehind(rollID)) {
        whenFinished(&context.activity, context.rollManager.bringInStep(rollID),
            [&context, rollID](const QFuture<QStringList>& outside) {
                const std::optional<QString> folder = context.rollManager.storageCoordinatorFolder(rollID);
                if (outside.resultCount() > 0 && !outside.result().isEmpty() && folder)
                    context.activity.reportError(MetadataWriteError::scansNotStored(*folder, outside.result()));
                context.activity.writeMetadata(rollID, false);
            });
        return;
    }
    context.activity.writeMetadata(rollID, false);
}
