/*
 * Keeps one inspector widget in step with the stored tab setting, the selected roll and the photos
 * handed to setPhotos(). A click on a tab only writes the setting; the setting's change signal
 * then leads to rebuild(), which checks the tab and replaces the widget. Changes of roll or photos
 * rebuild only if the inspector on show depends on them, so the others are left undisturbed.
 */
#include "MetaInspector.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "FilmDatePicker.h"
#include "FilmRollInspector.h"
#include "MetadataPreview.h"
#include "NavigationTab.h"
#include "NavigationTabGroup.h"
#include "PhotoInspector.h"
#include "TimeIntervalPicker.h"
#include "UserDefaults.h"

#include <QScrollArea>
#include <QVBoxLayout>

MetaInspector::MetaInspector(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_scrollArea(new QScrollArea)
{
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A Tab stop of its own, which a screen reader announces by this name.
    m_scrollArea->setAccessibleName(QStringLiteral("Inspector"));

    QList<NavigationTab*> tabs;
    for (InspectorTabSelection tab : InspectorTab::allTabs())
        tabs.append(new NavigationTab(InspectorTab::title(tab), InspectorTab::image(tab), InspectorTab::rawValue(tab),
                                      InspectorTab::helpText(tab)));
    // The tabs and the scroll area were made without a parent; the group's layouts make them its
    // children.
    m_tabGroup = new NavigationTabGroup(tabs, m_scrollArea, this);
    connect(m_tabGroup, &NavigationTabGroup::tabChosen, &m_context.defaults, &UserDefaults::setInspectorTabSelection);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_tabGroup);

    connect(&m_context.defaults, &UserDefaults::inspectorTabSelectionChanged, this, &MetaInspector::rebuild);
    connect(&m_context.activity, &ActivityManager::selectedRollIDChanged, this, &MetaInspector::rollChanged);
    // This emits inspectorChanged() before a caller can have connected to it, so the first
    // inspector has to be read from inspector().
    rebuild();
}

InspectorTabSelection MetaInspector::tabSelection() const
{
    return InspectorTab::fromStored(m_context.defaults.inspectorTabSelection());
}

void MetaInspector::setPhotos(const PhotoSelection& photos)
{
    if (photos == m_photos)
        return;
    // Compared before m_photos is overwritten, as the old first photo is gone afterwards.
    const bool sameFirst = photos.first() == m_photos.first();
    m_photos = photos;
    switch (tabSelection()) {
    // The roll inspector takes no photos. The new ones are already stored, so a later switch of
    // tab picks them up.
    case InspectorTabSelection::roll:
        break;
    case InspectorTabSelection::photo:
        // The photo inspector takes the new list in place, so a field being
        // edited keeps the focus when a write brings the photos back.
        if (auto* inspector = qobject_cast<PhotoInspector*>(m_inspector.data()))
            inspector->setPhotos(m_photos);
        else
            rebuild();
        break;
    case InspectorTabSelection::metadata:
        // The preview shows the first photo only.
        if (!sameFirst)
            rebuild();
        break;
    }
}

void MetaInspector::rollChanged()
{
    // A roll inspector is made for one roll: another roll gets a new one.
    if (tabSelection() == InspectorTabSelection::roll && m_inspectedRoll != m_context.activity.selectedRollID())
        rebuild();
}

void MetaInspector::rebuild()
{
    const InspectorTabSelection tab = tabSelection();
    // setSelection() emits no tabChosen, so this cannot write the setting again and loop.
    m_tabGroup->setSelection(InspectorTab::rawValue(tab));
    // Must precede makeInspector(), which reads it for the roll tab; rollChanged() later compares
    // against it.
    m_inspectedRoll = m_context.activity.selectedRollID();
    QWidget* made = makeInspector(tab);
    // takeWidget() hands the old inspector over to be deleted. On the first run it returns null,
    // which delete accepts.
    delete m_scrollArea->takeWidget();
    m_inspector = made;
    m_scrollArea->setWidget(made);
    Q_EMIT inspectorChanged();
}

// The widget is returned without a parent; rebuild() gives it to the scroll area, which then owns
// it.
QWidget* MetaInspector::makeInspector(InspectorTabSelection tab)
{
    switch (tab) {
    case InspectorTabSelection::roll:
        return new FilmRollInspector(m_context, m_inspectedRoll);
    case InspectorTabSelection::photo:
        return new PhotoInspector(m_context, m_photos);
    case InspectorTabSelection::metadata:
        return new MetadataPreview(m_context, m_photos.first());
    }
    // Reached only by a value outside the three cases, so that the scroll area still gets a
    // widget.
    return new QWidget;
}
