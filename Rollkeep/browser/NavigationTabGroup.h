#pragma once

#include <QList>
#include <QWidget>

class NavigationTab;
class QButtonGroup;

// A row of tabs, centred, 26 pixels high between two dividers, above a
// content view. Exactly one tab is checked: the one whose item is the
// selection. Clicking a tab reports its item; the owner stores it and sets
// the selection, so that every other reader of the same value follows.
class NavigationTabGroup : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 26;

    NavigationTabGroup(const QList<NavigationTab*>& tabs, QWidget* content, QWidget* parent = nullptr);

    const QList<NavigationTab*>& tabs() const { return m_tabs; }
    QWidget* content() const { return m_content; }
    int selection() const { return m_selection; }
    // Checks the tab of the item (none when no tab stands for it).
    void setSelection(int item);

Q_SIGNALS:
    // The user chose the tab of another item.
    void tabChosen(int item);

private:
    QList<NavigationTab*> m_tabs;
    QWidget* m_content;
    QButtonGroup* m_group;
    int m_selection = -1;
};
