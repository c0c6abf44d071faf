#pragma once

#include "EditSheet.h"
#include "ObservedQueries.h"
#include "QueryBinding.h"
#include "RKCamera.h"

class CameraForm;
class LinkList;
class QTabWidget;
struct AppContext;

// The camera's edit sheet: its fields on a "Camera" tab (saved with
// "Save"), and its links to the catalogue's lenses on a "Lenses" tab, by
// make, each written the moment its toggle turns (Cancel does not undo it).
class CameraEditView : public EditSheet
{
    Q_OBJECT

public:
    CameraEditView(AppContext& context, const RKCamera& camera, bool removeOnCancel, QWidget* parent = nullptr);

    const RKCamera& camera() const { return m_camera; }
    CameraForm* form() const { return m_form; }
    LinkList* lensList() const { return m_lensList; }
    QTabWidget* tabs() const { return m_tabs; }

protected:
    bool canSave() const override;
    QString copyDescription() const override;
    std::optional<qint64> storeCopy(Database& database) const override;
    void deleteCopy(Database& database) const override;
    void copyInserted(qint64 id) override;
    QString deletedLine() const override;

private:
    void showLenses();
    void showLinks();
    void linkToggled(qint64 lensID, bool on);

    // As the sheet was opened; Save writes what differs from it.
    const RKCamera m_opened;
    RKCamera m_camera;
    QueryBinding<RKLens::Query>* m_lenses;
    QueryBinding<RKCamera::LensesSet>* m_cameraLenses;
    QTabWidget* m_tabs;
    CameraForm* m_form;
    LinkList* m_lensList;
};
