/*
 * Runs the export and import of the models backup through window-modal panels that return at once
 * and continue in their signals. An export reads the catalogue first; the path and type chosen in
 * the panel then lead to writeBackup. An import goes from importBackup to a job in the background:
 * a shared progress object carries its counts to the note and a cancel request to the job, and
 * finishImport turns the job's end into a signal. Panel, alert and note exist once each at a time,
 * held by guarded pointers because they can go before this object does.
 */
#include "ModelsBackupTransfer.h"

#include "AppContext.h"
#include "CustomsManagerLog.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "FileUtilities.h"
#include "ModelImportJob.h"
#include "ModelImportProgress.h"
#include "PlainMessageBox.h"
#include "RollkeepError.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

ModelsBackupTransfer::ModelsBackupTransfer(AppContext& context, QWidget* window, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_window(window)
    , m_progressTimer(new QTimer(this))
{
    m_progressTimer->setInterval(progressInterval);
    connect(m_progressTimer, &QTimer::timeout, this, &ModelsBackupTransfer::showImportProgress);
    // Quitting does not wait for an import to store what it would only
    // store whole.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ModelsBackupTransfer::cancelImport);
}

ModelsBackupTransfer::~ModelsBackupTransfer()
{
    if (!isImporting())
        return;
    cancelImport();
    try {
        // Waiting rethrows what the import threw, and an exception leaving a destructor would end
        // the process, so it is caught here.
        m_importRun.waitForFinished();
    } catch (const ModelImportProgress::Cancelled&) {
        // The import's own log line says so.
    } catch (const std::exception& error) {
        qCWarning(lcCustomsManager, "The model import ended with the window: %s", error.what());
    }
}

QFileDialog* ModelsBackupTransfer::makePanel(const QString& title)
{
    // An earlier panel still open is dropped. The guarded pointer is null once a panel has deleted
    // itself, and deleting null does nothing.
    delete m_panel.data();
    m_panel = new QFileDialog(m_window, title,
                              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    m_panel->setAttribute(Qt::WA_DeleteOnClose);
    return m_panel;
}

void ModelsBackupTransfer::exportModels()
{
    try {
        // Read before the panel opens, so the file holds the models as they were then. A failed
        // read leaves the previous export's data in place.
        m_exportData.emplace(CustomsManager::Box{CustomsManager::read(m_context.database)});
    } catch (const RollkeepError& error) {
        fail(u"The models could not be read."_s, error);
        return;
    }
    QFileDialog* panel = makePanel(u"Export Models"_s);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    for (BackupContentType type : CustomsManager::Box::exportedContentTypes())
        filters.append(BackupContentTypes::nameFilter(type));
    panel->setNameFilters(filters);
    panel->setDefaultSuffix(BackupContentTypes::fileSuffix(BackupContentType::propertyList));
    panel->selectFile(u"Rollkeep Backup"_s);
    // A name typed without an extension gets the default suffix, which therefore has to follow the
    // chosen filter.
    connect(panel, &QFileDialog::filterSelected, panel, [panel](const QString& filter) {
        const bool json = filter == BackupContentTypes::nameFilter(BackupContentType::json);
        panel->setDefaultSuffix(BackupContentTypes::fileSuffix(json ? BackupContentType::json
                                                                    : BackupContentType::propertyList));
    });
    connect(panel, &QFileDialog::fileSelected, this, [this, panel](const QString& path) {
        // The name's own extension decides; without one of ours, the filter.
        const QString suffix = QFileInfo(path).suffix().toLower();
        const QString json = BackupContentTypes::fileSuffix(BackupContentType::json);
        const QString plist = BackupContentTypes::fileSuffix(BackupContentType::propertyList);
        const bool jsonFilter = panel->selectedNameFilter() == BackupContentTypes::nameFilter(BackupContentType::json);
        // With the JSON filter, "a.json" and "a.bak" are written as JSON and "a.plist" as a
        // property list; with the property-list filter, of these three only "a.json" is JSON.
        const bool asJson = suffix == json || (suffix != plist && jsonFilter);
        writeBackup(*m_exportData, path, asJson ? BackupContentType::json : BackupContentType::propertyList);
    });
    panel->open();
}

std::optional<QString> ModelsBackupTransfer::writeBackup(const CustomsManager::Box& box, const QString& path,
                                                         BackupContentType type)
{
    try {
        // The old file stays whole until the new one is complete.
        FileUtilities::writeWholeFile(path, box.representation(type));
    } catch (const RollkeepError& error) {
        // Standard output tells the outcome either way: the error here, the file's absolute path
        // on success.
        std::printf("%s\n", qUtf8Printable(error.description()));
        return fail(u"The models could not be exported."_s, error);
    }
    std::printf("%s\n", qUtf8Printable(QFileInfo(path).absoluteFilePath()));
    Q_EMIT exported(path);
    return std::nullopt;
}

void ModelsBackupTransfer::importModels()
{
    QFileDialog* panel = makePanel(u"Import Models"_s);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilters({u"Models Backup (*.plist *.json)"_s, BackupContentTypes::nameFilter(BackupContentType::propertyList),
                           BackupContentTypes::nameFilter(BackupContentType::json)});
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& path) { importBackup(path); });
    panel->open();
}

void ModelsBackupTransfer::importBackup(const QString& path)
{
    if (isImporting())
        return;
    // Each import gets its own progress object, so a cancel meant for an earlier one does not
    // carry over.
    m_importProgress = std::make_shared<ModelImportProgress>();
    m_importRun = ModelImportJob::start(path, m_context.database, m_importProgress);
    showImportNote(path);
    // Told on this thread however the import ends, an error included.
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        finishImport(path);
    });
    // Set only after the connection is made, so that the end of a very quick import is not missed.
    watcher->setFuture(m_importRun);
}

void ModelsBackupTransfer::cancelImport()
{
    // Null until the first import; afterwards it stays set, so it does not tell whether an import
    // is running.
    if (m_importProgress)
        m_importProgress->cancel();
}

void ModelsBackupTransfer::showImportNote(const QString& path)
{
    delete m_importNote.data();
    m_importNote = new QProgressDialog(m_window);
    m_importNote->setObjectName(u"ModelImportNote"_s);
    m_importNote->setWindowTitle(u"Import Models"_s);
    m_importNote->setWindowModality(Qt::WindowModal);
    // Left on, these two would reset and hide the note when the bar reaches its maximum, before
    // the job has reported its end.
    m_importNote->setAutoClose(false);
    m_importNote->setAutoReset(false);
    m_importNote->setMinimumDuration(0);
    m_importNote->setLabelText(u"Importing the models of \u201C%1\u201D\u2026"_s.arg(QFileInfo(path).fileName()));
    // Busy until the file is read and its records counted.
    m_importNote->setRange(0, 0);
    // Ctrl+Q and the window's other shortcuts work while the note is up.
    if (m_window)
        m_importNote->addActions(m_window->actions());
    connect(m_importNote, &QProgressDialog::canceled, this, &ModelsBackupTransfer::cancelImport);
    m_importNote->open();
    m_progressTimer->start();
}

void ModelsBackupTransfer::showImportProgress()
{
    const qint64 total = m_importProgress->total();
    // The total is 0 until the records are counted; returning then keeps the busy bar and avoids a
    // division by zero.
    if (!m_importNote || total == 0)
        return;
    // A bar counts in int: large counts are shown in thousandths.
    m_importNote->setRange(0, 1000);
    // Multiplied before dividing: 3 of 8 gives 3000 / 8 = 375, where 3 / 8 first would give 0.
    m_importNote->setValue(int(m_importProgress->completed() * 1000 / total));
}

void ModelsBackupTransfer::finishImport(const QString& path)
{
    m_progressTimer->stop();
    delete m_importNote.data();
    try {
        // The run has already ended, so this does not hold up the window; it is called to rethrow
        // the exception the job ended with, if there was one.
        m_importRun.waitForFinished();
    } catch (const ModelImportProgress::Cancelled&) {
        Q_EMIT importCancelled(path);
        return;
    } catch (const RollkeepError& error) {
        fail(u"The models could not be imported."_s, error);
        return;
    }
    Q_EMIT imported(path);
}

// Shows the error on the window, emits failed and returns the same text, which writeBackup hands
// to its caller. A suggestion, where the error has one, follows the description after an empty
// line.
QString ModelsBackupTransfer::fail(const QString& title, const RollkeepError& error)
{
    QString message = error.description();
    if (const std::optional<QString> suggestion = error.recoverySuggestion())
        message += u"\n\n"_s + *suggestion;
    delete m_alert.data();
    m_alert = new QMessageBox(QMessageBox::Warning, title, QString(), QMessageBox::Ok, m_window);
    // The message names the backup file, which is shown as it is.
    setPlainMessage(*m_alert, title, message);
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert->open();
    Q_EMIT failed(message);
    return message;
}
