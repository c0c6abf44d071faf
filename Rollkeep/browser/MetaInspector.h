#pragma once

#include "InspectorTabSelection.h"
#include "PhotoSelection.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class NavigationTabGroup;
class QScrollArea;
struct AppContext;

// The inspector column: a strip of three tabs (Roll, Photo, Metadata
// Preview) over a scrolling place that shows the chosen inspector: the
// selected roll's, the selected photos', or the preview of what would be
// written into the first selected photo. The tab is the
// "inspectorTabSelection" setting, so the strip and the Inspectors menu
// switch it alike and it is kept across launches.
class MetaInspector : public QWidget
{
    Q_OBJECT

public:
    MetaInspector(AppContext& context, QWidget* parent = nullptr);

    InspectorTabSelection tabSelection() const;
    // The selected roll's selected photos (may be none).
    const PhotoSelection& photos() const { return m_photos; }
    void setPhotos(const PhotoSelection& photos);

    NavigationTabGroup* tabGroup() const { return m_tabGroup; }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    // The inspector on show.
    QWidget* inspector() const { return m_inspector; }
    // The roll the shown roll inspector was made for.
    std::optional<qint64> inspectedRoll() const { return m_inspectedRoll; }

Q_SIGNALS:
    // Another inspector took the place.
    void inspectorChanged();

private:
    void rebuild();
    void rollChanged();
    QWidget* makeInspector(InspectorTabSelection tab);

    AppContext& m_context;
    PhotoSelection m_photos;
    NavigationTabGroup* m_tabGroup;
    QScrollArea* m_scrollArea;
    QPointer<QWidget> m_inspector;
    std::optional<qint64> m_inspectedRoll;
};
