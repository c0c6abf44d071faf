#pragma once

#include "BackupContentType.h"
#include "CustomsManagerBox.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;
class RollkeepError;
struct AppContext;

// Export and import of the models backup from the File menu.
//
// Export reads the catalogue's models, offers them in the save panel as a
// property list or as JSON under "Rollkeep Backup", and writes the chosen
// file atomically. Import reads the chosen property-list or JSON file and
// imports all of it in one write transaction. Every failure is shown in an
// alert on the window with its reason; the catalogue is then unchanged.
class ModelsBackupTransfer : public QObject {
    Q_OBJECT

public:
    ModelsBackupTransfer(AppContext& context, QWidget* window, QObject* parent = nullptr);

    // Present the panels (window-modal, not waited for).
    void exportModels();
    void importModels();

    // The steps after a panel closed with a file; each shows and returns its
    // failure.
    std::optional<QString> writeBackup(const CustomsManager::Box& box, const QString& path, BackupContentType type);
    std::optional<QString> importBackup(const QString& path);

    // The models of the last export; kept until the next export.
    const std::optional<CustomsManager::Box>& exportData() const { return m_exportData; }
    QFileDialog* panel() const { return m_panel; }
    QMessageBox* alert() const { return m_alert; }

Q_SIGNALS:
    void exported(const QString& path);
    void imported(const QString& path);
    void failed(const QString& message);

private:
    QFileDialog* makePanel(const QString& title);
    QString fail(const QString& title, const RollkeepError& error);

    AppContext& m_context;
    QWidget* m_window;
    std::optional<CustomsManager::Box> m_exportData;
    QPointer<QFileDialog> m_panel;
    QPointer<QMessageBox> m_alert;
};
