#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

// A sidebar column: its content on top, then, pushed to the foot, an
// optional divider and a bar holding `buttons` at its leading end. Tool
// buttons in the bar show their symbols only and draw borderless.
class Sidebar : public QWidget {
    Q_OBJECT

public:
    Sidebar(QWidget* content, QWidget* buttons, QWidget* parent = nullptr);
    Sidebar(bool withDivider, QWidget* content, QWidget* buttons, QWidget* parent = nullptr);

    bool showsDivider() const { return m_showDivider; }
    QWidget* content() const { return m_content; }
    QWidget* buttons() const { return m_buttons; }

private:
    bool m_showDivider;
    QWidget* m_content;
    QWidget* m_buttons;
};

// The "Add" and "Remove" buttons of a sidebar's bar, at its leading end.
// "Remove" is unusable while `removeDisabled` is true; both follow the
// enabled state of what encloses them.
class SidebarButtons : public QWidget {
    Q_OBJECT

public:
    using Action = std::function<void()>;

    SidebarButtons(bool removeDisabled, Action add, Action remove, QWidget* parent = nullptr);

    void setRemoveDisabled(bool disabled);
    QToolButton* addButton() const { return m_add; }
    QToolButton* removeButton() const { return m_remove; }

private:
    QToolButton* m_add;
    QToolButton* m_remove;
};
