#pragma once

#include <QObject>

class ActivityManager;
class ModelsBackupTransfer;
class QAction;
class QMenu;

// The File menu's open, import and export entries: "Open Images…" into the
// selected roll, "Open Images in New Roll…", and the models backup's
// "Import…" and "Export…".
class FileCommands : public QObject {
    Q_OBJECT

public:
    FileCommands(ActivityManager& activity, ModelsBackupTransfer& backup, QObject* parent = nullptr);

    QAction* openImagesAction() const { return m_openImages; }
    QAction* openImagesInNewRollAction() const { return m_openImagesInNewRoll; }
    QAction* importAction() const { return m_import; }
    QAction* exportAction() const { return m_export; }

    void addTo(QMenu* menu);

private:
    QAction* m_openImages;
    QAction* m_openImagesInNewRoll;
    QAction* m_import;
    QAction* m_export;
};
