#pragma once

#include <QObject>

#include <optional>

class MetadataViewerWindow;
class QAction;
struct AppContext;

// The Film Roll menu's commands in a viewer window, acting on the roll of
// the photo the window shows: "Write Metadata" (Ctrl+E) and "Refresh
// Folder" (Ctrl+Shift+R); and "Minimize" (Ctrl+M), for the viewer itself. Each first stores the value being typed in the viewer, as
// the main window's commands do. They are enabled while the window shows a
// photo, so that their keys never fall through to a command for another
// roll; a write asked while the roll is already being written is refused
// with the warning sound.
//
// While the roll is being written, the window's title says so.
class ViewerCommands : public QObject {
    Q_OBJECT

public:
    ViewerCommands(AppContext& context, MetadataViewerWindow* window);

    QAction* writeMetadataAction() const { return m_writeMetadata; }
    QAction* refreshFolderAction() const { return m_refreshFolder; }

    // The roll of the photo shown; none before the photo is read, and in a
    // window without a photo.
    std::optional<qint64> viewedRoll() const;

private:
    void applyEnabled();
    void writeMetadata();
    void showTitle();

    AppContext& m_context;
    MetadataViewerWindow* m_window;
    QAction* m_writeMetadata;
    QAction* m_refreshFolder;
};
