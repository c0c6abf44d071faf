/*
 * Lays out the tabs over their content and keeps the checked tab equal to m_selection, not to the
 * last click. A click is undone and then reported through tabChosen; the tab moves only when the
 * owner answers with setSelection().
 */
#include "NavigationTabGroup.h"

#include "NavigationTab.h"
#include "ViewSupport.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

NavigationTabGroup::NavigationTabGroup(const QList<NavigationTab*>& tabs, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_tabs(tabs)
    , m_content(content)
    , m_group(new QButtonGroup(this))
{
    auto* row = new QWidget(this);
    row->setFixedHeight(rowHeight);
    auto* tabRow = new QHBoxLayout(row);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(12);
    tabRow->addStretch();
    for (NavigationTab* tab : m_tabs) {
        // The item serves as the button's id, so items must differ from each other and from -1,
        // for which QButtonGroup picks an id itself.
        m_group->addButton(tab, tab->item());
        tabRow->addWidget(tab, 0, Qt::AlignVCenter);
    }
    tabRow->addStretch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeDivider(this));
    column->addWidget(row);
    column->addWidget(makeDivider(this));
    column->addWidget(m_content, 1);

    connect(m_group, &QButtonGroup::idClicked, this, [this](int item) {
        if (item == m_selection)
            return;
        // The owner decides: the tab shows the stored value, not the click.
        const int shown = m_selection;
        // The click has already checked its tab. The old one is restored before the signal,
        // because the owner may call setSelection() during it and a later restore would undo that.
        setSelection(shown);
        Q_EMIT tabChosen(item);
    });
}

void NavigationTabGroup::setSelection(int item)
{
    m_selection = item;
    if (QAbstractButton* tab = m_group->button(item)) {
        tab->setChecked(true);
        return;
    }
    // No tab for the item: none is checked.
    m_group->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so this works only while
    // exclusivity is off.
    for (QAbstractButton* tab : m_group->buttons())
        tab->setChecked(false);
    m_group->setExclusive(true);
}
