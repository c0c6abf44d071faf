#pragma once

#include "LibraryTreeList.h"

class LensListModel;

// The list of the Lenses tab: every lens, linked to a camera or not, by
// make, by model within a make. Its context menu offers "New Lens…" on the
// empty part of the list, "Edit…" and "Delete Lens…" for one lens, "Delete
// Lenses…" for several.
class LensList : public LibraryTreeList
{
    Q_OBJECT

public:
    explicit LensList(AppContext& context, QWidget* parent = nullptr);

    LensListModel* model() const { return m_model; }

protected:
    void addEntries(QMenu* menu, const QList<SidebarSelection>& items) override;

private:
    LensListModel* m_model;
};
