#pragma once

#include "SoftwareUpdater.h"

#include "UpdateAvailableDialog.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSet>

// The application's updater together with what it shows: a newer release
// opens the update dialog; a check the user asked for that finds nothing
// new, or fails, says so in a message box. Starts the updater's automatic
// checks when made. A scheduled check does not open the dialog again for a
// version whose dialog is open or was closed since the application started;
// a check the user asks for always shows it.
class SoftwareUpdateController : public QObject
{
    Q_OBJECT

public:
    explicit SoftwareUpdateController(
        BundleInfo bundle = BundleInfo::main(), UpdaterOptions options = {}, QObject* parent = nullptr);
    ~SoftwareUpdateController() override;

    SoftwareUpdater& updater() const { return *m_updater; }

    // The window showing the last result, while it is open.
    UpdateAvailableDialog* updateDialog() const { return m_updateDialog; }
    QMessageBox* messageBox() const { return m_message; }

public Q_SLOTS:
    // "Check for Updates…": a check the user asked for.
    void checkForUpdates();

private:
    void present(const UpdateCheckResult& result);
    void showMessage(QMessageBox* message);

    SoftwareUpdater* m_updater;
    QPointer<UpdateAvailableDialog> m_updateDialog;
    QPointer<QMessageBox> m_message;
    QSet<QString> m_dismissedVersions;
};
