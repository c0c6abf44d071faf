#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

struct AppContext;
class ImageFileDialog;
class QDropEvent;
class QMimeData;
class QWidget;

// Makes a view the place where scans and folders become rolls: it accepts
// drops of `acceptedTypes` (MIME types; RollManager::acceptedTypes() for
// file locations) and opens the image and folder panel while the activity
// manager's presentFileImporter is set. What arrives is handed to the roll
// manager's import with the selected roll, addImagesToNewRoll and the
// fileSource setting; a roll it makes becomes the selected roll, and a
// failure is shown in the window's error alert.
//
// With `withBorder`, a 2 px accent border is drawn inside the view while an
// accepted drag hovers over it. Several views may carry the modifier; only
// one panel is open at a time.
class PhotoImporterViewModifier : public QObject {
    Q_OBJECT

public:
    // Replaces the roll manager's import for drops (not for the panel).
    using ImportAction = std::function<QFuture<void>(const QStringList& paths)>;

    // Applied to `view`, whose child it becomes.
    PhotoImporterViewModifier(AppContext& context, QWidget* view, QStringList acceptedTypes, bool withBorder,
                              ImportAction importAction = {});

    const QStringList& acceptedTypes() const { return m_acceptedTypes; }
    void setAcceptedTypes(const QStringList& types) { m_acceptedTypes = types; }
    bool isTargeted() const { return m_isTargeted; }
    QWidget* borderOverlay() const { return m_overlay; }
    // The panel while it is open.
    ImageFileDialog* fileImporter() const;

    // Hands the paths to the roll manager as a drop or the panel does.
    void importPaths(const QStringList& paths);

Q_SIGNALS:
    void isTargetedChanged(bool isTargeted);
    // An import handed to the roll manager (or to the import action) ended,
    // whichever way.
    void importEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The file paths of a drop; items that are no local file or folder are
    // named in `unreadable`, by an empty name when they name nothing.
    static QStringList loadPaths(const QMimeData& data, QStringList& unreadable);

    bool accepts(const QMimeData* data) const;
    void setTargeted(bool targeted);
    void handleDrop(const QMimeData& data);
    static void showImportError(AppContext& context, const QString& message);
    void presentFileImporterIfAsked();
    void fileImporterFinished(int result);
    void layoutOverlay();

    AppContext& m_context;
    QWidget* m_view;
    QStringList m_acceptedTypes;
    bool m_withBorder;
    ImportAction m_importAction;
    bool m_isTargeted = false;
    QWidget* m_overlay;
    QPointer<ImageFileDialog> m_dialog;
};
