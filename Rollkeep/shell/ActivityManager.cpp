/*
 * Keeps the state that the views share and runs metadata writes on their behalf. Most setters
 * compare, store and then emit, so a handler of a change signal reads the new value. Roll lookups
 * and navigation read the catalogue asynchronously, while the constructor and the template inserts
 * block. A write goes from writeMetadata through the roll's FilmRollWriter to finishWrite, and a
 * failure passes through reportFailedWrite as well. The writing set is what refuses a second write
 * of the same roll, so both endings have to take the roll out of it.
 */
#include "ActivityManager.h"

#include "Database.h"
#include "DatabaseQueue.h"
#include "ExifToolError.h"
#include "FilmRollWriter.h"
#include "InfluxLogger.h"
#include "ShellLog.h"

#include <QThread>

#include <algorithm>
#include <cstdio>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// An absent id is logged as -1, so that one %lld format serves both cases.
long long logged(std::optional<qint64> id)
{
    return id.value_or(-1);
}

void printLine(const QString& line)
{
    // Flushed at once, because standard output is normally buffered when it goes to a pipe or a
    // file.
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// Inserts the model's template and reads the row back with its new id.
template <typename Record>
std::optional<Record> insertTemplate(DatabaseQueue& queue)
{
    try {
        // Insert and read-back share one write block: lastInsertRowId refers to the latest insert,
        // so another insert between the two would bring back the wrong row.
        return queue.write([](Database& database) {
            Record::new_().insert(database);
            return Record::fetchOne(database, database.lastInsertRowId());
        });
    } catch (const RollkeepError& error) {
        printLine(error.description());
    } catch (const std::exception& error) {
        printLine(QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

} // namespace

ActivityManager::ActivityManager(DatabaseQueue& dbQueue, QObject* parent)
    : QObject(parent), m_dbQueue(dbQueue)
{
    try {
        // The fragment has no ORDER BY, so this need not be the first roll of navigationOrder,
        // which sorts by directoryURL.
        const QList<FilmRoll> first
            = m_dbQueue.read([](Database& database) { return FilmRoll::fetchAll(database, u"LIMIT 1"_s); });
        // Set directly rather than through setSelectedRollID: nothing can be connected to the
        // signals during construction.
        if (!first.isEmpty())
            m_selectedRollID = first.first().id;
    } catch (const std::exception&) {
        // Without a first roll the window simply opens with none selected.
    }
}

// Defined here, where FilmRollWriter is a complete type, as the unique_ptrs in m_writers need for
// deleting it; the header only declares it.
ActivityManager::~ActivityManager() = default;

void ActivityManager::setShowError(bool show)
{
    if (m_showError == show)
        return;
    m_showError = show;
    // Emptied before the signal, so that its handlers already find no errors. m_latestError is
    // left as it was.
    if (!show)
        m_shownErrors.clear();
    Q_EMIT showErrorChanged(show);
}

void ActivityManager::setLatestError(std::optional<MetadataWriteError> error)
{
    // While the alert is down each call starts the list afresh, so of several errors set before it
    // is shown only the newest is kept.
    if (!m_showError)
        m_shownErrors.clear();
    if (error) {
        // An error with a roll matches by roll id, one without by equality. With rolls 3 and 5
        // listed, a new failure of roll 3 replaces the first entry and the list stays at two, in
        // the same order.
        auto same = std::find_if(m_shownErrors.begin(), m_shownErrors.end(), [&](const MetadataWriteError& shown) {
            return error->rollID() ? shown.rollID() == error->rollID() : shown == *error;
        });
        if (same == m_shownErrors.end())
            m_shownErrors.append(*error);
        else
            *same = *error;
    }
    m_latestError = std::move(error);
    Q_EMIT latestErrorChanged();
}

void ActivityManager::reportError(MetadataWriteError error)
{
    // The error goes in first, so that handlers of showErrorChanged find it in the list when the
    // alert comes up.
    setLatestError(std::move(error));
    setShowError(true);
}

void ActivityManager::setMetadataWriting(QSet<qint64> rolls)
{
    if (m_metadataWriting == rolls)
        return;
    m_metadataWriting = std::move(rolls);
    Q_EMIT metadataWritingChanged();
}

void ActivityManager::setRollSelects(RollSelects selects)
{
    if (m_rollSelects == selects)
        return;
    // Compared before and after, because the map may change for a roll that isn't selected. With
    // roll 4 selected, a change to roll 9's entry emits rollSelectsChanged alone.
    const QSet<qint64> before = photoSelection();
    m_rollSelects = std::move(selects);
    Q_EMIT rollSelectsChanged();
    if (photoSelection() != before)
        Q_EMIT photoSelectionChanged();
}

QSet<qint64> ActivityManager::photoSelection() const
{
    // Looked up with find, which adds no entry. An absent roll id is a valid key too, so a
    // selection stored while no roll is selected is found again here.
    const auto found = m_rollSelects.find(m_selectedRollID);
    return found == m_rollSelects.end() ? QSet<qint64>() : found->second;
}

void ActivityManager::setPhotoSelection(const QSet<qint64>& photos)
{
    // Edits a copy, since setRollSelects compares the new map with the stored one; changed in
    // place, the two would be equal and no signal would follow.
    RollSelects selects = m_rollSelects;
    selects[m_selectedRollID] = photos;
    setRollSelects(std::move(selects));
}

void ActivityManager::setSelectedRollID(std::optional<qint64> rollID)
{
    if (m_selectedRollID == rollID)
        return;
    Q_EMIT selectedRollAboutToChange();
    // Read after the announcement, so that a photo selection changed by its handlers counts as the
    // old state. Two rolls with equal sets, such as two empty ones, emit no photoSelectionChanged.
    const QSet<qint64> before = photoSelection();
    m_selectedRollID = rollID;
    Q_EMIT selectedRollIDChanged(rollID);
    if (photoSelection() != before)
        Q_EMIT photoSelectionChanged();
}

void ActivityManager::setPresentFileImporter(bool present)
{
    if (m_presentFileImporter == present)
        return;
    m_presentFileImporter = present;
    Q_EMIT presentFileImporterChanged(present);
}

void ActivityManager::setAddImagesToNewRoll(bool toNewRoll)
{
    if (m_addImagesToNewRoll == toNewRoll)
        return;
    m_addImagesToNewRoll = toNewRoll;
    Q_EMIT addImagesToNewRollChanged(toNewRoll);
}

void ActivityManager::setPresentCreateCamera(std::optional<RKCamera> camera)
{
    if (m_presentCreateCamera == camera)
        return;
    m_presentCreateCamera = std::move(camera);
    Q_EMIT presentCreateCameraChanged();
}

void ActivityManager::setPresentCreateLens(std::optional<RKLens> lens)
{
    if (m_presentCreateLens == lens)
        return;
    m_presentCreateLens = std::move(lens);
    Q_EMIT presentCreateLensChanged();
}

void ActivityManager::setPresentCreateFilm(std::optional<RKFilmStock> film)
{
    if (m_presentCreateFilm == film)
        return;
    m_presentCreateFilm = std::move(film);
    Q_EMIT presentCreateFilmChanged();
}

// Selection

void ActivityManager::selectRoll(const FilmRoll& roll)
{
    qCInfo(lcActivityManager, "Selecting roll %s", qUtf8Printable(roll.description()));
    setSelectedRollID(roll.id);
}

void ActivityManager::selectRollID(std::optional<qint64> rollID)
{
    qCInfo(lcActivityManager, "Selecting roll %lld", logged(rollID));
    setSelectedRollID(rollID);
}

std::optional<FilmRoll> ActivityManager::selectedRoll(Database& database) const
{
    if (!m_selectedRollID)
        return std::nullopt;
    return FilmRoll::fetchOne(database, m_selectedRollID);
}

QFuture<std::optional<qsizetype>> ActivityManager::indexOfRoll(std::optional<qint64> rollID)
{
    qCDebug(lcActivityManager, "Finding index of %lld.", logged(rollID));
    return m_dbQueue.readAsync([rollID](Database& database) -> std::optional<qsizetype> {
        // An absent id never matches a stored roll: every row has one.
        if (!rollID)
            return std::nullopt;
        qsizetype position = 0;
        std::optional<qsizetype> found;
        // Positions count from 0 in the order the rows arrive: if the ids come as 5, 8, 2, roll 2
        // is at position 2. An id that isn't stored leaves the result empty.
        database.forEachRow(u"SELECT \"id\" FROM \"filmRoll\""_s, {}, [&](const SqlStatement& row) {
            if (!found && row.int64(0) == rollID)
                found = position;
            ++position;
        });
        return found;
    });
}

QFuture<QList<std::optional<qint64>>> ActivityManager::navigationOrder()
{
    return m_dbQueue.readAsync([](Database& database) {
        QList<std::optional<qint64>> ids;
        database.forEachRow(u"SELECT \"id\" FROM \"filmRoll\" ORDER BY \"directoryURL\" ASC"_s, {},
                            [&](const SqlStatement& row) { ids.append(row.int64(0)); });
        return ids;
    });
}

QFuture<void> ActivityManager::selectPreviousRoll(std::optional<qint64> rollID)
{
    qCInfo(lcActivityManager, "Selecting roll before %lld.", logged(rollID));
    // Given this object as context, the continuation runs on its thread, where the state may
    // change. It takes the list itself, so a failed read skips it and passes on to the returned
    // future.
    return navigationOrder().then(this, [this, rollID](const QList<std::optional<qint64>>& ids) {
        const qsizetype index = rollID ? ids.indexOf(rollID) : -1;
        if (index < 0) {
            qCCritical(lcActivityManager, "Can't select previous roll. Specified roll %lld not found.", logged(rollID));
            return;
        }
        printLine(u"Current index: %1, previous index: %2, start index: 0"_s.arg(index).arg(index - 1));
        if (index > 0) {
            setSelectedRollID(ids.at(index - 1));
            return;
        }
        // Reached only at index 0, so the list has at least one id and last() is valid. With 4, 9,
        // 2 in order, going back from 4 selects 2.
        qCCritical(lcActivityManager, "Previous index is out of bounds. Selecting last roll: %lld", logged(ids.last()));
        setSelectedRollID(ids.last());
    });
}

QFuture<void> ActivityManager::selectNextRoll(std::optional<qint64> rollID)
{
    qCInfo(lcActivityManager, "Selecting roll after %lld.", logged(rollID));
    return navigationOrder().then(this, [this, rollID](const QList<std::optional<qint64>>& ids) {
        const qsizetype index = rollID ? ids.indexOf(rollID) : -1;
        if (index < 0) {
            qCCritical(lcActivityManager, "Can't select next roll. Specified roll %lld not found.", logged(rollID));
            return;
        }
        qCDebug(lcActivityManager, "Current index: %lld, next index: %lld, end index: %lld", static_cast<long long>(index),
                static_cast<long long>(index + 1), static_cast<long long>(ids.size()));
        // With three rolls, index 1 goes on to 2, while index 2 gives 3 < 3, which is false, and
        // wraps to the first.
        if (index + 1 < ids.size()) {
            setSelectedRollID(ids.at(index + 1));
            return;
        }
        qCCritical(lcActivityManager, "Next index is out of bounds. Selecting first roll: %lld", logged(ids.first()));
        setSelectedRollID(ids.first());
    });
}

// Create requests

void ActivityManager::createCamera()
{
    if (std::optional<RKCamera> camera = insertTemplate<RKCamera>(m_dbQueue))
        setPresentCreateCamera(std::move(camera));
}

void ActivityManager::createLens()
{
    if (std::optional<RKLens> lens = insertTemplate<RKLens>(m_dbQueue))
        setPresentCreateLens(std::move(lens));
}

void ActivityManager::createFilm()
{
    if (std::optional<RKFilmStock> film = insertTemplate<RKFilmStock>(m_dbQueue))
        setPresentCreateFilm(std::move(film));
}

// Metadata writes

FilmRollWriter& ActivityManager::writer(std::optional<qint64> rollID)
{
    auto found = m_writers.find(rollID);
    if (found == m_writers.end()) {
        // The map owns each writer through a pointer, so references handed out earlier stay valid
        // as more writers are added.
        found = m_writers.emplace(rollID, std::make_unique<FilmRollWriter>(rollID)).first;
        Q_EMIT writersChanged();
    }
    return *found->second;
}

void ActivityManager::addWritingRoll(std::optional<qint64> rollID)
{
    qCInfo(lcActivityManager, "Adding roll %lld to writing set", logged(rollID));
    // The set is copied when the lambda runs, not when it is queued, so that additions queued from
    // several threads build on one another.
    auto add = [this, rollID] {
        if (!rollID)
            return;
        QSet<qint64> writing = m_metadataWriting;
        writing.insert(*rollID);
        setMetadataWriting(std::move(writing));
    };
    // On this object's own thread the roll is in the set on return, which writeMetadata relies on.
    // From another thread the change comes later, through the event loop.
    if (QThread::currentThread() == thread())
        add();
    else
        QMetaObject::invokeMethod(this, add, Qt::QueuedConnection);
}

void ActivityManager::removeWritingRoll(std::optional<qint64> rollID)
{
    qCInfo(lcActivityManager, "Removing roll %lld from writing set", logged(rollID));
    auto remove = [this, rollID] {
        if (!rollID)
            return;
        QSet<qint64> writing = m_metadataWriting;
        writing.remove(*rollID);
        setMetadataWriting(std::move(writing));
    };
    if (QThread::currentThread() == thread())
        remove();
    else
        QMetaObject::invokeMethod(this, remove, Qt::QueuedConnection);
}

void ActivityManager::writeMetadata(qint64 rollID, bool jsonOnly)
{
    if (m_metadataWriting.contains(rollID)) {
        qCInfo(lcActivityManager, "Roll %lld is already writing, ignoring request to write metadata.",
               static_cast<long long>(rollID));
        return;
    }
    qCInfo(lcActivityManager, "Beginning to write metadata for roll %lld", static_cast<long long>(rollID));
    // Joined here, before anything else can run on this thread, so that a
    // second request made while this one starts is refused.
    addWritingRoll(rollID);
    QFuture<void> run = writer(rollID).writeMetadata(m_dbQueue, jsonOnly, false);
    // Takes the future rather than its result, so that it also runs when the write threw.
    // Otherwise finishWrite would be skipped and the roll would stay in the writing set, refusing
    // later writes.
    run.then(this, [this, rollID](QFuture<void> finished) { finishWrite(rollID, finished); });
}

void ActivityManager::interruptWrites()
{
    for (const auto& [rollID, rollWriter] : m_writers)
        rollWriter->interrupt();
}

bool ActivityManager::hasSilentWrite() const
{
    // Uses find because writer() would create a missing entry. A roll that joined the set without
    // having a writer doesn't count as silent.
    return std::any_of(m_metadataWriting.cbegin(), m_metadataWriting.cend(), [this](qint64 rollID) {
        const auto found = m_writers.find(rollID);
        return found != m_writers.end() && !found->second->progress()->isAnswering();
    });
}

void ActivityManager::stopWrite(qint64 rollID)
{
    // This check also keeps writer() from making a writer for a roll that never had one. The roll
    // stays in the set until its run has ended.
    if (!m_metadataWriting.contains(rollID))
        return;
    qCInfo(lcActivityManager, "Stopping the write of roll %lld", static_cast<long long>(rollID));
    writer(rollID).stop();
}

void ActivityManager::finishWrite(qint64 rollID, QFuture<void> run)
{
    try {
        // The run has already finished, so this doesn't block; it rethrows the exception the run
        // ended with, if there was one.
        run.waitForFinished();
        // The roll's usage point is sent on its own: the roll leaves the
        // writing set without waiting for the metrics server.
        InfluxLogger::shared().logFilmRoll(writer(rollID));
    } catch (const ExifToolError& error) {
        qCCritical(lcActivityManager, "%s", qUtf8Printable(error.message()));
        reportFailedWrite(rollID, MetadataWriteError::forFailedWrite(error));
        return;
    } catch (const RollkeepError& error) {
        qCCritical(lcActivityManager, "%s", qUtf8Printable(error.description()));
        reportFailedWrite(rollID, MetadataWriteError::forFailedWrite(error));
        return;
    } catch (const std::exception& error) {
        qCCritical(lcActivityManager, "%s", error.what());
        reportFailedWrite(rollID, MetadataWriteError::forFailedWrite(error));
        return;
    }
    // Reached only after a success. The handlers above return early and leave the removal to
    // reportFailedWrite.
    removeWritingRoll(rollID);
}

void ActivityManager::reportFailedWrite(qint64 rollID, const MetadataWriteError& error)
{
    // Named, so that of two rolls failing one after the other the alert
    // tells which failed how.
    QFuture<std::optional<FilmRoll>> roll
        = m_dbQueue.readAsync([rollID](Database& database) { return FilmRoll::fetchOne(database, rollID); });
    // The error is captured by value, as the caller's temporary is gone by the time the read ends.
    // Taking the future lets this run after a failed read too, where result() throws and the name
    // stays empty.
    roll.then(this, [this, rollID, error](QFuture<std::optional<FilmRoll>> read) {
        QString name;
        try {
            if (const std::optional<FilmRoll> found = read.result())
                name = found->name;
        } catch (const std::exception&) {
            // Unnamed, the failure is still worth telling.
        }
        // Reported before the roll leaves the set, so that handlers of metadataWritingChanged
        // already find the failure. Until then a new write of this roll is refused.
        reportError(error.forRoll(rollID, name));
        removeWritingRoll(rollID);
    });
}
