#pragma once

#include "FilmRoll.h"
#include "MetadataWriteError.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"

#include <QFuture>
#include <QObject>
#include <QSet>

#include <map>
#include <memory>
#include <optional>

class Database;
class DatabaseQueue;
class FilmRollWriter;

// The state every window, view and command shares: the selected roll and
// each roll's photo selection, the requests views raise for one another, the
// error the main window shows, and the rolls whose metadata is being written
// with one roll writer per roll.
//
// Lives on the GUI thread, and its state changes only there. Each property
// has a change signal, emitted only when the value really changes, except
// latestError and writers, which announce every assignment.
class ActivityManager : public QObject {
    Q_OBJECT

public:
    // The photos selected in each roll, by roll.
    using RollSelects = std::map<std::optional<qint64>, QSet<qint64>>;

    // Selects the first roll the catalogue returns, in one blocking read; no
    // roll when there is none or the read fails.
    explicit ActivityManager(DatabaseQueue& dbQueue, QObject* parent = nullptr);
    ~ActivityManager() override;

    DatabaseQueue& dbQueue() const { return m_dbQueue; }

    // The main window's error alert is shown while this is true.
    bool showError() const { return m_showError; }
    void setShowError(bool show);
    const std::optional<MetadataWriteError>& latestError() const { return m_latestError; }
    // An error set while the alert is asked for joins those it shows.
    void setLatestError(std::optional<MetadataWriteError> error);
    // Makes the error the latest and asks for the alert; an alert already
    // up then shows this one beside those it showed.
    void reportError(MetadataWriteError error);
    // What the alert tells, oldest first: every error set since it was last
    // dismissed, so that a failure coming while it is up loses none before
    // it. A roll's later failure takes the place of its earlier one, and an
    // error already listed is not listed twice. Cleared when the alert is
    // dismissed (showError set to false).
    const QList<MetadataWriteError>& shownErrors() const { return m_shownErrors; }

    // The rolls whose metadata is being written.
    const QSet<qint64>& metadataWriting() const { return m_metadataWriting; }
    void setMetadataWriting(QSet<qint64> rolls);
    bool isWriting(std::optional<qint64> rollID) const { return rollID && m_metadataWriting.contains(*rollID); }

    const RollSelects& rollSelects() const { return m_rollSelects; }
    void setRollSelects(RollSelects selects);
    // The selected roll's entry of rollSelects; empty when it has none.
    QSet<qint64> photoSelection() const;
    // Stores the set as the selected roll's entry.
    void setPhotoSelection(const QSet<qint64>& photos);

    std::optional<qint64> selectedRollID() const { return m_selectedRollID; }
    void setSelectedRollID(std::optional<qint64> rollID);

    bool presentFileImporter() const { return m_presentFileImporter; }
    void setPresentFileImporter(bool present);
    bool addImagesToNewRoll() const { return m_addImagesToNewRoll; }
    void setAddImagesToNewRoll(bool toNewRoll);

    // A model just created by createCamera/Lens/Film, whose edit sheet the
    // main window shows while it is set; the sheet clears it.
    const std::optional<RKCamera>& presentCreateCamera() const { return m_presentCreateCamera; }
    void setPresentCreateCamera(std::optional<RKCamera> camera);
    const std::optional<RKLens>& presentCreateLens() const { return m_presentCreateLens; }
    void setPresentCreateLens(std::optional<RKLens> lens);
    const std::optional<RKFilmStock>& presentCreateFilm() const { return m_presentCreateFilm; }
    void setPresentCreateFilm(std::optional<RKFilmStock> film);

    // Selection. Both log, then set selectedRollID.
    void selectRoll(const FilmRoll& roll);
    void selectRollID(std::optional<qint64> rollID);
    // The selected roll, read inside the caller's read; none when no roll is
    // selected or it is gone. Throws the database's error.
    std::optional<FilmRoll> selectedRoll(Database& database) const;

    // The position of the roll among all rolls in the database's own order.
    QFuture<std::optional<qsizetype>> indexOfRoll(std::optional<qint64> rollID);
    // Select the roll before or after `rollID` in navigation order (rolls
    // without a folder first, then by folder), wrapping around. The future
    // finishes once the selection is set; it carries a failed read, and then
    // nothing changes.
    QFuture<void> selectPreviousRoll(std::optional<qint64> rollID);
    QFuture<void> selectNextRoll(std::optional<qint64> rollID);

    // Insert the model's template and ask for its edit sheet. A failure is
    // printed to standard output and requests nothing.
    void createCamera();
    void createLens();
    void createFilm();

    // The roll's writer, made on first use and kept for the run.
    FilmRollWriter& writer(std::optional<qint64> rollID);
    // Join and leave the writing set, each with its log line.
    void addWritingRoll(std::optional<qint64> rollID);
    void removeWritingRoll(std::optional<qint64> rollID);
    // Writes the roll's metadata through its writer without waiting for it.
    // A roll already being written is ignored. The roll joins the writing set
    // at once and leaves it when the run ends; a success sends the roll's
    // usage point, a failure becomes latestError and shows the alert. Call on
    // the GUI thread.
    void writeMetadata(qint64 rollID, bool jsonOnly = false);
    // Interrupts every writer: its exiftool gets SIGINT (so that it removes
    // the temporary file of the image it was rewriting) and no further image
    // is handed to exiftool; the writes in flight fail. For quitting in the
    // middle of a write.
    void interruptWrites();
    // Stops the roll's write, as the user asks (FilmRollWriter::stop): its
    // scans not yet written are named in the failure it ends with. Nothing
    // while the roll is not being written.
    void stopWrite(qint64 rollID);
    // Whether a roll is being written whose exiftool has not answered for a
    // while (a hung process, a disk that stopped answering).
    bool hasSilentWrite() const;

Q_SIGNALS:
    void showErrorChanged(bool show);
    void latestErrorChanged();
    void metadataWritingChanged();
    void writersChanged();
    void rollSelectsChanged();
    // The selected roll's photo selection reads differently (its entry
    // changed, or another roll was selected).
    void photoSelectionChanged();
    // Another roll is about to be selected; the views still show the one
    // selected until now.
    void selectedRollAboutToChange();
    void selectedRollIDChanged(std::optional<qint64> rollID);
    void presentFileImporterChanged(bool present);
    void addImagesToNewRollChanged(bool toNewRoll);
    void presentCreateCameraChanged();
    void presentCreateLensChanged();
    void presentCreateFilmChanged();
    // A view asks for the photo's "MetadataViewer" window (the photo table's
    // double-click and "Edit Metadata"); the application opens it, or raises
    // the one already open. Emitted by the asking view.
    void metadataViewerRequested(std::optional<qint64> photoID);

private:
    // The ids of all rolls in navigation order.
    QFuture<QList<std::optional<qint64>>> navigationOrder();
    void finishWrite(qint64 rollID, QFuture<void> run);
    // Reports the failed write with the roll's name, read off the GUI
    // thread, then lets the roll leave the writing set.
    void reportFailedWrite(qint64 rollID, const MetadataWriteError& error);

    DatabaseQueue& m_dbQueue;
    bool m_showError = false;
    std::optional<MetadataWriteError> m_latestError;
    QList<MetadataWriteError> m_shownErrors;
    QSet<qint64> m_metadataWriting;
    std::map<std::optional<qint64>, std::unique_ptr<FilmRollWriter>> m_writers;
    RollSelects m_rollSelects;
    std::optional<qint64> m_selectedRollID;
    bool m_presentFileImporter = false;
    bool m_addImagesToNewRoll = false;
    std::optional<RKCamera> m_presentCreateCamera;
    std::optional<RKLens> m_presentCreateLens;
    std::optional<RKFilmStock> m_presentCreateFilm;
};
