/*
 * Ties the roll tree's selection to the activity manager's selected roll. A user's choice runs
 * through selectionChanged to selectRollID, and a change made elsewhere comes back through
 * selectedRollIDChanged to showSelectedRoll. While m_following is set, selectionChanged passes
 * nothing on, which keeps the two from answering each other. The selection model is connected
 * after setModel, since that call creates it.
 */
#include "FilmRollSidebar.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "FilmRollDelegate.h"
#include "FilmRollListModel.h"
#include "ImageFileDialog.h"
#include "PhotoImporterViewModifier.h"
#include "RollManager.h"

#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

FilmRollSidebar::FilmRollSidebar(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(new FilmRollListModel(context, this))
    , m_view(new QTreeView(this))
{
    // Rows that change under the selection (a roll deleted, moved or
    // renamed) must not be taken for the user choosing another roll. These
    // connections come before the view's own, so the flag is up before the
    // selection model drops a removed row.
    auto follow = [this] { m_following = true; };
    // Once the rows have settled, the highlight returns to the selected roll, or is cleared if
    // that roll is no longer listed, whatever row the view moved to meanwhile.
    auto followed = [this] {
        m_following = false;
        showSelectedRoll();
    };
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, follow);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, followed);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeMoved, this, follow);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, followed);
    // The selected roll may be among the new rows, as when the first result arrives after the
    // window is built.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &FilmRollSidebar::showSelectedRoll);

    m_view->setModel(m_model);
    m_view->setItemDelegate(new FilmRollDelegate(m_view));
    m_view->setHeaderHidden(true);
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setIndentation(0);
    // Headings and rolls differ in height; uniform heights would apply one measured row to all of
    // them.
    m_view->setUniformRowHeights(false);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // These triggers open an editor only on collections, since flags() marks no other row as
    // editable.
    m_view->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->expandAll();
    m_view->setAccessibleName(QStringLiteral("Film Rolls"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);

    m_importer = new PhotoImporterViewModifier(context, m_view, RollManager::acceptedTypes(), true);

    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FilmRollSidebar::selectionChanged);
    connect(&m_context.activity, &ActivityManager::selectedRollIDChanged, this, &FilmRollSidebar::showSelectedRoll);
    showSelectedRoll();
}

void FilmRollSidebar::showSelectedRoll()
{
    const QModelIndex row = m_model->indexOfRoll(m_context.activity.selectedRollID());
    QItemSelectionModel* selection = m_view->selectionModel();
    // A click comes back here through selectedRollIDChanged with its row already selected;
    // returning leaves the scroll position alone.
    if (row.isValid() && selection->isSelected(row))
        return;
    m_following = true;
    if (row.isValid()) {
        selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        m_view->scrollTo(row);
    } else {
        selection->clearSelection();
    }
    m_following = false;
}

void FilmRollSidebar::selectionChanged()
{
    if (m_following)
        return;
    const QModelIndexList rows = m_view->selectionModel()->selectedIndexes();
    // An empty selection is passed on as no roll, so deselecting here deselects for the whole
    // window.
    m_context.activity.selectRollID(rows.isEmpty() ? std::nullopt : m_model->rollID(rows.first()));
}
