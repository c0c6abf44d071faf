#pragma once

#include "UpdateCheckResult.h"

#include <QDialog>

class QPushButton;
class QTextBrowser;

// Tells the user about a newer release: its version, its release notes, and
// where its verified download was kept (or why it was not). "Open Download
// Page" opens the release's page in the web browser; nothing is installed.
class UpdateAvailableDialog : public QDialog
{
    Q_OBJECT

public:
    // `result` holds an update.
    UpdateAvailableDialog(
        const UpdateCheckResult& result, const QString& currentVersion, QWidget* parent = nullptr);

    const AppcastItem& update() const { return m_update; }
    QTextBrowser* releaseNotes() const { return m_notes; }
    QPushButton* openDownloadPageButton() const { return m_openPage; }

private:
    void openDownloadPage();

    AppcastItem m_update;
    QTextBrowser* m_notes;
    QPushButton* m_openPage;
};
