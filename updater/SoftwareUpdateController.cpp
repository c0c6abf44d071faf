/*
 * Turns the updater's checkFinished signal into windows. Results arrive in present(), which either
 * drops them or replaces the window of the same kind, so a dialog and a message box can be open
 * together. Both windows delete themselves on close and are tracked through QPointer, which
 * becomes null at that moment.
 */
#include "SoftwareUpdateController.h"

#include "UpdateAvailableDialog.h"

#include <QMessageBox>

using namespace Qt::StringLiterals;

SoftwareUpdateController::SoftwareUpdateController(BundleInfo bundle, UpdaterOptions options, QObject* parent)
    : QObject(parent)
    , m_updater(new SoftwareUpdater(std::move(bundle), std::move(options), this))
{
    // Connected before start(), so the receiver is in place before a check can run.
    connect(m_updater, &SoftwareUpdater::checkFinished, this, &SoftwareUpdateController::present);
    m_updater->start();
}

SoftwareUpdateController::~SoftwareUpdateController()
{
    // Top-level windows have no parent to take them along.
    delete m_updateDialog.data();
    delete m_message.data();
}

void SoftwareUpdateController::checkForUpdates()
{
    m_updater->checkForUpdates();
}

void SoftwareUpdateController::present(const UpdateCheckResult& result)
{
    const QString currentVersion = m_updater->bundle().shortVersion.value_or(u"?"_s);
    switch (result.outcome) {
    case UpdateCheckResult::Outcome::updateAvailable: {
        const QString version = result.update->version;
        // With 2.0 dismissed, a scheduled result for 2.0 returns here, while 2.1 goes on and
        // replaces whatever dialog is open.
        if (!result.userInitiated
            && (m_dismissedVersions.contains(version)
                || (m_updateDialog && m_updateDialog->update().version == version)))
            return;
        // Deleting a dialog does not emit finished, so a version replaced here is not counted as
        // dismissed.
        delete m_updateDialog.data();
        m_updateDialog = new UpdateAvailableDialog(result, currentVersion);
        m_updateDialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_updateDialog, &QDialog::finished, this, [this, version] { m_dismissedVersions.insert(version); });
        m_updateDialog->show();
        m_updateDialog->raise();
        m_updateDialog->activateWindow();
        return;
    }
    case UpdateCheckResult::Outcome::upToDate:
        if (!result.userInitiated)
            return;
        showMessage(new QMessageBox(
            QMessageBox::Information, u"Software Update"_s, u"You\u2019re up to date!"_s, QMessageBox::Ok));
        // showMessage() has just stored the box in m_message and show() does not block, so the
        // text can still be added.
        m_message->setInformativeText(
            u"Rollkeep %1 is currently the newest version available."_s.arg(currentVersion));
        return;
    case UpdateCheckResult::Outcome::failed:
        if (!result.userInitiated)
            return;
        showMessage(new QMessageBox(
            QMessageBox::Warning, u"Software Update"_s, result.error->description(), QMessageBox::Ok));
        m_message->setInformativeText(result.error->recoverySuggestion().value_or(QString()));
        return;
    }
}

// Takes over `message`, which must be heap-allocated because it is deleted on close, by the next
// message or by the destructor.
void SoftwareUpdateController::showMessage(QMessageBox* message)
{
    delete m_message.data();
    m_message = message;
    m_message->setAttribute(Qt::WA_DeleteOnClose);
    m_message->setWindowModality(Qt::NonModal);
    m_message->show();
    m_message->raise();
    m_message->activateWindow();
}
