#pragma once

#include <QObject>

#include <optional>

class QAction;
class QMenu;
class QTimer;
struct AppContext;

// The "Film Roll" menu: add an empty roll, re-read (its photos and their
// thumbnails) or reveal the selected roll's folder, write the selected roll's
// metadata.
//
// A disabled action's shortcut does not fire, so the enabling is kept
// current: when the menu opens, when the selection or the writing set
// changes, and after each change of the catalogue's rolls or photos. What
// it needs of the catalogue is read on the database queue and applied when
// it arrives; the GUI thread never waits for it. The actions, too, read the
// selected roll on the database queue when triggered.
class FilmRollCommands : public QObject {
    Q_OBJECT

public:
    explicit FilmRollCommands(AppContext& context, QObject* parent = nullptr);

    QAction* addRollAction() const { return m_addRoll; }
    QAction* refreshFolderAction() const { return m_refreshFolder; }
    QAction* showInFolderAction() const { return m_showInFolder; }
    QAction* writeMetadataAction() const { return m_writeMetadata; }
    QAction* stopWritingAction() const { return m_stopWriting; }

    // Fills the menu with the three groups; the menu recomputes the enabling
    // when it opens.
    void addTo(QMenu* menu);
    // Applies what is known and reads the selected roll again.
    void updateEnabled();

    // Stores an empty roll with the next free name and the "fileSource"
    // setting, then selects it. A failure is dropped.
    void addRoll();

    // What the menu's commands do to the selected roll, for any roll: the
    // viewer windows run them on the roll of the photo they show. Each
    // first stores the edit pending in the focused field. `context`: where
    // the answers from the database queue are taken.
    static void writeRoll(AppContext& context, qint64 rollID);
    static void refreshRollFolder(AppContext& context, qint64 rollID, QObject* receiver);

private:
    void refreshFolder();
    void showInFolder();
    void writeMetadata();
    void stopWriting();

    // The selected roll as last read: whether it has a folder and photos.
    struct RollState {
        std::optional<qint64> rollID;
        bool hasFolder = false;
        bool hasPhotos = false;
    };

    void applyEnabled();

    AppContext& m_context;
    QAction* m_addRoll;
    QAction* m_refreshFolder;
    QAction* m_showInFolder;
    QAction* m_writeMetadata;
    QAction* m_stopWriting;
    QTimer* m_catalogueChanged;
    RollState m_roll;
    quint64 m_asked = 0;
};
