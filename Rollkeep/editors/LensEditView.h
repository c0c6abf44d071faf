#pragma once

#include "EditSheet.h"
#include "ObservedQueries.h"
#include "QueryBinding.h"
#include "RKLens.h"

class LensForm;
class LinkList;
class QTabWidget;
struct AppContext;

// The lens's edit sheet: its fields on a "Lens" tab (saved with "Save";
// a make, a model, a focal length and an aperture are needed), and its
// links to the catalogue's cameras on a "Cameras" tab, by make, each
// written the moment its toggle turns.
class LensEditView : public EditSheet
{
    Q_OBJECT

public:
    LensEditView(AppContext& context, const RKLens& lens, bool removeOnCancel, QWidget* parent = nullptr);

    const RKLens& lens() const { return m_lens; }
    LensForm* form() const { return m_form; }
    LinkList* cameraList() const { return m_cameraList; }
    QTabWidget* tabs() const { return m_tabs; }

protected:
    bool canSave() const override;
    QString copyDescription() const override;
    std::optional<qint64> storeCopy(Database& database) const override;
    void deleteCopy(Database& database) const override;
    void copyInserted(qint64 id) override;
    QString deletedLine() const override;
    void aboutToSave() const override;
    void aboutToCancel() const override;

private:
    void showCameras();
    void showLinks();
    void linkToggled(qint64 cameraID, bool on);

    // As the sheet was opened; Save writes what differs from it.
    const RKLens m_opened;
    RKLens m_lens;
    QueryBinding<RKCamera::Query>* m_cameras;
    QueryBinding<RKLens::CameraSet>* m_cameraLenses;
    QTabWidget* m_tabs;
    LensForm* m_form;
    LinkList* m_cameraList;
};
