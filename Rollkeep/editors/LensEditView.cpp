/*
 * Edits a working copy of a lens next to the copy the sheet was opened with. The form writes each
 * change into the working copy, and saving hands both copies to saveModel. Camera links go another
 * way: two observed queries deliver the catalogue's cameras and the lens's linked ones, either
 * result redraws the check marks, and a turned toggle writes its link without waiting for Save.
 */
#include "LensEditView.h"

#include "AppContext.h"
#include "CameraLensLink.h"
#include "DatabaseQueue.h"
#include "EditSheetLog.h"
#include "LensForm.h"
#include "LinkList.h"
#include "UniqueSortedValues.h"

#include <QLineEdit>
#include <QTabWidget>

LensEditView::LensEditView(AppContext& context, const RKLens& lens, bool removeOnCancel, QWidget* parent)
    : EditSheet(context.database, removeOnCancel, &lcLensEditView, parent)
    , m_opened(lens)
    , m_lens(lens)
    , m_cameras(new QueryBinding<RKCamera::Query>(context.database, {}, this))
    , m_cameraLenses(new QueryBinding<RKLens::CameraSet>(context.database, { lens }, this))
    , m_tabs(new QTabWidget)
    , m_cameraList(new LinkList)
{
    setWindowTitle(tr("Lens"));
    // The form reads and writes m_lens through this binding, so each edit it sets decides anew
    // whether Save is enabled.
    m_form = new LensForm(context, Binding<RKLens>([this] { return m_lens; },
        [this](const RKLens& edited) {
            m_lens = edited;
            updateSaveEnabled();
        }));
    m_tabs->addTab(m_form, tr("Lens"));
    m_tabs->addTab(m_cameraList, tr("Cameras"));
    setContent(m_tabs);
    updateSaveEnabled();
    // Typing starts in the first field, not on the tab bar.
    m_form->makeField()->setFocus(Qt::OtherFocusReason);

    connect(m_cameras, &QueryBindingBase::resultDelivered, this, &LensEditView::showCameras);
    connect(m_cameraLenses, &QueryBindingBase::resultDelivered, this, &LensEditView::showLinks);
    connect(m_cameraList, &LinkList::toggled, this, &LensEditView::linkToggled);
}

bool LensEditView::canSave() const
{
    // A 0 counts as a number not yet given. The other ends of the two ranges are not asked for,
    // since a fixed lens has none.
    return !m_lens.make.isEmpty() && !m_lens.model.isEmpty() && m_lens.minFocalLength != 0
        && m_lens.maxAperture != 0;
}

QString LensEditView::copyDescription() const
{
    return m_lens.description();
}

std::optional<qint64> LensEditView::storeCopy(Database& database) const
{
    return saveModel(database, m_opened, m_lens);
}

void LensEditView::deleteCopy(Database& database) const
{
    TableRecord::deleteOne<RKLens>(database, m_lens.id);
}

void LensEditView::copyInserted(qint64 id)
{
    // deleteCopy finds the row by this id, so the working copy has to carry it once the row
    // exists.
    m_lens.id = id;
}

QString LensEditView::deletedLine() const
{
    return QStringLiteral("Deleted %1 from database");
}

void LensEditView::aboutToSave() const
{
    qCInfo(lcLensEditView, "Saving lens to store then dismissing");
}

void LensEditView::aboutToCancel() const
{
    qCInfo(lcLensEditView, "Cancelled edit of lens, dismissing");
}

void LensEditView::showCameras()
{
    const QList<RKCamera>& cameras = m_cameras->value();
    QList<LinkList::Section> sections;
    // One section for each distinct make, in sorted order: two cameras of the same make share one
    // header.
    for (const QString& make : uniqueSortedValues(&RKCamera::make, cameras)) {
        LinkList::Section section { make, {} };
        // A camera without an id gets row id 0. showLinks leaves it out of the linked ids, and
        // linkToggled finds no camera for it, because an empty id does not equal 0.
        for (const RKCamera& camera : recordsWithValue(&RKCamera::make, make, cameras))
            section.rows << LinkList::Row { camera.id.value_or(0), camera.model };
        sections << section;
    }
    m_cameraList->setSections(sections);
    // setSections checks the new toggles from the linked ids it was last given, so the links are
    // worked out again for the new cameras.
    showLinks();
}

void LensEditView::showLinks()
{
    QSet<qint64> linked;
    for (const RKCamera& camera : m_cameras->value()) {
        if (camera.id && m_cameraLenses->value().contains(camera))
            linked.insert(*camera.id);
    }
    m_cameraList->setLinked(linked);
}

void LensEditView::linkToggled(qint64 cameraID, bool on)
{
    const QList<RKCamera>& cameras = m_cameras->value();
    const auto found
        = std::find_if(cameras.cbegin(), cameras.cend(), [&](const RKCamera& c) { return c.id == cameraID; });
    if (found == cameras.cend())
        return;
    // A copy, so that the camera outlives the query's list if the write brings a new result.
    const RKCamera camera = *found;
    const bool written = CameraLensLink::setLinked(
        queue(), camera, m_lens, on, lcLensEditView(), camera.description(), m_lens.description());
    // A write that stored nothing brings no new links back: the toggle
    // shows the stored ones again.
    if (!written)
        showLinks();
}
