#pragma once

#include "ObservedQueries.h"
#include "QueryBinding.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class CollectionSidebar;
class MetaInspector;
class QAction;
class QSplitter;
class QToolButton;
class RollView;
struct AppContext;

// The main window's content: the library sidebar, the selected roll's photos
// and, on the trailing side, the inspector, in one split view. It shows the
// error alert the activity manager asks for, the edit sheet of a camera,
// lens or film stock just made from the New menu, and keeps the inspector
// on the photos selected in the selected roll.
//
// The inspector is shown while the "showInspector" setting is on; the
// toggle at the top trailing corner and the View menu both change it, and
// the choice outlives the window.
class ContentView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sidebarMinimumWidth = 200;
    static constexpr int inspectorMinimumWidth = 260;
    static constexpr int inspectorIdealWidth = 360;
    static constexpr int inspectorMaximumWidth = 600;

    ContentView(AppContext& context, QWidget* parent = nullptr);

    CollectionSidebar* sidebar() const { return m_sidebar; }
    RollView* rollView() const { return m_rollView; }
    MetaInspector* inspector() const { return m_inspector; }
    QSplitter* splitter() const { return m_splitter; }
    QToolButton* inspectorToggle() const { return m_toggle; }
    // The photos the inspector shows, as last fetched.
    const PhotoSelection& selectedPhotos() const { return m_selectedPhotos->value(); }
    QueryBinding<PhotoMetadata::SelectionQuery>* selectedPhotosQuery() const { return m_selectedPhotos; }
    QMessageBox* errorAlert() const { return m_errorAlert; }
    // The create sheet on show, if any.
    QDialog* createSheet() const { return m_createSheet; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showInspector();
    void followPhotoSelection();
    void showErrorIfAsked();
    void showLatestError();
    void showCreateSheetIfAsked();

    AppContext& m_context;
    QueryBinding<PhotoMetadata::SelectionQuery>* m_selectedPhotos;
    CollectionSidebar* m_sidebar;
    RollView* m_rollView;
    MetaInspector* m_inspector;
    QSplitter* m_splitter;
    QToolButton* m_toggle;
    QPointer<QMessageBox> m_errorAlert;
    QPointer<QDialog> m_createSheet;
};
