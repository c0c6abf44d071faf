#pragma once

#include "BackupContentType.h"
#include "CustomsManagerBox.h"

#include <QFileDialog>
#include <QFuture>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>

#include <memory>
#include <optional>

class ModelImportProgress;
class QTimer;
class QWidget;
class RollkeepError;
struct AppContext;

// Export and import of the models backup from the File menu.
//
// Export reads the catalogue's models, offers them in the save panel as a
// property list or as JSON under "Rollkeep Backup", and writes the chosen
// file atomically. Import reads the chosen property-list or JSON file and
// imports all of it in one write transaction, off the GUI thread, while a
// note on the window shows how far it has come; its Cancel (or Escape)
// stops it with nothing stored, and so does quitting. Every failure is shown
// in an alert on the window with its reason; the catalogue is then
// unchanged.
class ModelsBackupTransfer : public QObject {
    Q_OBJECT

public:
    // How often the note shows the import's progress.
    static constexpr int progressInterval = 100;

    ModelsBackupTransfer(AppContext& context, QWidget* window, QObject* parent = nullptr);
    // A running import is cancelled, and waited for: it uses the catalogue.
    ~ModelsBackupTransfer() override;

    // Present the panels (window-modal, not waited for).
    void exportModels();
    void importModels();

    // The step after the export panel closed with a file; shows and returns
    // its failure.
    std::optional<QString> writeBackup(const CustomsManager::Box& box, const QString& path, BackupContentType type);
    // The step after the import panel closed with a file: starts the import
    // and its note, and returns at once; imported, importCancelled or failed
    // says how it ended. Ignored while an import runs.
    void importBackup(const QString& path);
    bool isImporting() const { return m_importRun.isRunning(); }
    void cancelImport();

    // The models of the last export; kept until the next export.
    const std::optional<CustomsManager::Box>& exportData() const { return m_exportData; }
    QFileDialog* panel() const { return m_panel; }
    QMessageBox* alert() const { return m_alert; }
    // The note of the running import; none otherwise.
    QProgressDialog* importNote() const { return m_importNote; }

Q_SIGNALS:
    void exported(const QString& path);
    void imported(const QString& path);
    void importCancelled(const QString& path);
    void failed(const QString& message);

private:
    QFileDialog* makePanel(const QString& title);
    QString fail(const QString& title, const RollkeepError& error);
    void showImportNote(const QString& path);
    void showImportProgress();
    void finishImport(const QString& path);

    AppContext& m_context;
    QWidget* m_window;
    std::optional<CustomsManager::Box> m_exportData;
    QPointer<QFileDialog> m_panel;
    QPointer<QMessageBox> m_alert;
    QFuture<void> m_importRun;
    std::shared_ptr<ModelImportProgress> m_importProgress;
    QPointer<QProgressDialog> m_importNote;
    QTimer* m_progressTimer;
};
