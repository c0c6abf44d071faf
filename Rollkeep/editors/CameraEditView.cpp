/*
 * Edits a working copy of a camera in a form and toggles its lens links in a list beside it. Form
 * edits replace m_camera and re-evaluate Save, while storeCopy() passes both m_opened and m_camera
 * to saveModel(). Two queries feed the list: one gives the lenses to show, the other the lenses
 * linked to the camera, and showLinks() combines them. A toggle bypasses the working copy and
 * writes through CameraLensLink.
 */
#include "CameraEditView.h"

#include "AppContext.h"
#include "CameraLensLink.h"
#include "CameraForm.h"
#include "DatabaseQueue.h"
#include "EditSheetLog.h"
#include "LinkList.h"
#include "UniqueSortedValues.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

CameraEditView::CameraEditView(AppContext& context, const RKCamera& camera, bool removeOnCancel, QWidget* parent)
    : EditSheet(context.database, removeOnCancel, &lcCameraEditView, parent)
    , m_opened(camera)
    , m_camera(camera)
    , m_lenses(new QueryBinding<RKLens::Query>(context.database, { std::nullopt, false }, this))
    , m_cameraLenses(new QueryBinding<RKCamera::LensesSet>(context.database, { camera }, this))
    , m_tabs(new QTabWidget)
    , m_lensList(new LinkList)
{
    setWindowTitle(tr("Camera"));
    m_form = new CameraForm(context, Binding<RKCamera>([this] { return m_camera; },
        [this](const RKCamera& edited) {
            m_camera = edited;
            updateSaveEnabled();
        }));
    m_tabs->addTab(m_form, tr("Camera"));
    m_tabs->addTab(m_lensList, tr("Lenses"));
    setContent(m_tabs);
    updateSaveEnabled();
    // Typing starts in the first field, not on the tab bar.
    m_form->makeField()->setFocus(Qt::OtherFocusReason);

    connect(m_lenses, &QueryBindingBase::resultDelivered, this, &CameraEditView::showLenses);
    connect(m_cameraLenses, &QueryBindingBase::resultDelivered, this, &CameraEditView::showLinks);
    connect(m_lensList, &LinkList::toggled, this, &CameraEditView::linkToggled);
}

bool CameraEditView::canSave() const
{
    return !m_camera.make.isEmpty() && !m_camera.model.isEmpty();
}

QString CameraEditView::copyDescription() const
{
    return m_camera.description();
}

std::optional<qint64> CameraEditView::storeCopy(Database& database) const
{
    return saveModel(database, m_opened, m_camera);
}

void CameraEditView::deleteCopy(Database& database) const
{
    TableRecord::deleteOne<RKCamera>(database, m_camera.id);
}

// The working copy takes the new row's id, which deleteCopy() and linkToggled() then use to refer
// to that row.
void CameraEditView::copyInserted(qint64 id)
{
    m_camera.id = id;
}

QString CameraEditView::deletedLine() const
{
    // The %1 is left in place for the caller to fill.
    return QStringLiteral("Deleted %1 to database");
}

void CameraEditView::showLenses()
{
    const QList<RKLens>& lenses = m_lenses->value();
    QList<LinkList::Section> sections;
    for (const QString& make : uniqueSortedValues(&RKLens::make, lenses)) {
        LinkList::Section section { make, {} };
        // A lens without an id gets row id 0. If toggled, linkToggled() finds no match for it, as
        // an empty optional never equals 0.
        for (const RKLens& lens : recordsWithValue(&RKLens::make, make, lenses))
            section.rows << LinkList::Row { lens.id.value_or(0), lens.model };
        sections << section;
    }
    m_lensList->setSections(sections);
    // The marks are set again after the sections are replaced, so they match the new rows.
    showLinks();
}

void CameraEditView::showLinks()
{
    // Either query may deliver first, so the set is rebuilt from both current results each time.
    QSet<qint64> linked;
    for (const RKLens& lens : m_lenses->value()) {
        if (lens.id && m_cameraLenses->value().contains(lens))
            linked.insert(*lens.id);
    }
    m_lensList->setLinked(linked);
}

void CameraEditView::linkToggled(qint64 lensID, bool on)
{
    const QList<RKLens>& lenses = m_lenses->value();
    const auto found = std::find_if(lenses.cbegin(), lenses.cend(), [&](const RKLens& l) { return l.id == lensID; });
    if (found == lenses.cend())
        return;
    // A copy, so that the lens does not depend on a list the query may replace.
    const RKLens lens = *found;
    const bool written = CameraLensLink::setLinked(
        queue(), m_camera, lens, on, lcCameraEditView(), lens.description(), m_camera.description());
    // A write that stored nothing (it failed, or the camera has no row yet)
    // brings no new links back: the toggle shows the stored ones again.
    if (!written)
        showLinks();
}
