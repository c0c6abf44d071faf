#pragma once

#include <QWidget>

class IncludeBetas;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class SoftwareUpdater;

// The settings window's "Updates" tab: automatic checks and their interval,
// "Check Now…", beta releases, automatic downloads, the system-information
// choice and when updates were last checked. A choice is stored the moment
// it is made; a change made elsewhere shows here at once.
class UpdatesPreferencesView : public QWidget
{
    Q_OBJECT

public:
    explicit UpdatesPreferencesView(SoftwareUpdater& updater, QWidget* parent = nullptr);

    QCheckBox* checkForUpdatesToggle() const { return m_checkForUpdates; }
    QComboBox* updateFrequencyPicker() const { return m_updateFrequency; }
    QPushButton* checkNowButton() const { return m_checkNow; }
    QCheckBox* includeBetasToggle() const { return m_includeBetas; }
    QCheckBox* automaticallyDownloadsToggle() const { return m_automaticallyDownloads; }
    QCheckBox* sendsSystemProfileToggle() const { return m_sendsSystemProfile; }
    QLabel* lastCheckLabel() const { return m_lastCheck; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showCheckForUpdates();
    void showUpdateFrequency();
    void showLastCheck();

    SoftwareUpdater& m_updater;
    IncludeBetas* m_betas;
    QCheckBox* m_checkForUpdates;
    QComboBox* m_updateFrequency;
    QPushButton* m_checkNow;
    QCheckBox* m_includeBetas;
    QCheckBox* m_automaticallyDownloads;
    QWidget* m_downloadsRow = nullptr;
    QCheckBox* m_sendsSystemProfile;
    QLabel* m_lastCheck;
};
