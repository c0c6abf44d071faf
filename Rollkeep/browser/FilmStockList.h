#pragma once

#include "LibraryTreeList.h"

class FilmStockListModel;

// The list of the Film Stocks tab: every film stock by manufacturer, by
// speed within a manufacturer. Its context menu offers "New Film Stock…" on
// the empty part of the list, "Edit…" and "Delete Film Stock…" for one
// stock, "Delete Film Stocks…" for several.
class FilmStockList : public LibraryTreeList
{
    Q_OBJECT

public:
    explicit FilmStockList(AppContext& context, QWidget* parent = nullptr);

    FilmStockListModel* model() const { return m_model; }

protected:
    void addEntries(QMenu* menu, const QList<SidebarSelection>& items) override;

private:
    FilmStockListModel* m_model;
};
