/*
 * Lays out a sidebar as a column whose stretch takes the spare height above the button bar, and
 * builds the add and remove pair such a bar can hold. Sidebar restyles the tool buttons it finds
 * once, in its constructor, so one added to the bar later keeps its own style. SidebarButtons
 * passes its clicks on to the callbacks it was given.
 */
#include "Sidebar.h"

#include "SymbolIcon.h"
#include "ViewSupport.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int barPadding = 8;

QToolButton* makeButton(Symbol symbol, const QString& titleKey, const SidebarButtons::Action& action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(symbolIcon(symbol));
    button->setText(localized(titleKey));
    button->setToolTip(button->text());
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true); // borderless
    // The connection holds its own copy of the callback, and an empty one makes the click do
    // nothing.
    QObject::connect(button, &QToolButton::clicked, button, [action] {
        if (action)
            action();
    });
    return button;
}

} // namespace

Sidebar::Sidebar(QWidget* content, QWidget* buttons, QWidget* parent) : Sidebar(true, content, buttons, parent) {}

Sidebar::Sidebar(bool withDivider, QWidget* content, QWidget* buttons, QWidget* parent)
    : QWidget(parent), m_showDivider(withDivider), m_content(content), m_buttons(buttons)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content, 0, placement(content, Qt::AlignHCenter));
    column->addStretch(1);
    if (withDivider)
        column->addWidget(makeDivider(this));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(barPadding, 0, barPadding, barPadding);
    bar->addWidget(buttons, 0, Qt::AlignVCenter);
    bar->addStretch(1);
    column->addLayout(bar);

    // The bar shows symbols only, borderless.
    QList<QToolButton*> toolButtons = buttons->findChildren<QToolButton*>();
    // findChildren() looks only below a widget, so a lone tool button given as the bar has to be
    // added here.
    if (auto* own = qobject_cast<QToolButton*>(buttons))
        toolButtons.append(own);
    for (QToolButton* button : toolButtons) {
        // Replaces the text-beside-icon style that makeButton() sets; the title stays readable as
        // the tooltip.
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
    }
}

SidebarButtons::SidebarButtons(bool removeDisabled, Action add, Action remove, QWidget* parent)
    : QWidget(parent),
      m_add(makeButton(Symbol::plus, QStringLiteral("Add"), add, this)),
      m_remove(makeButton(Symbol::minus, QStringLiteral("Remove"), remove, this))
{
    auto* row = new QHBoxLayout(this);
    // Inside a Sidebar this padding adds to the bar's own, so the first button starts 8 + 8 = 16
    // pixels in.
    row->setContentsMargins(barPadding, 0, barPadding, barPadding);
    row->addWidget(m_add, 0, Qt::AlignVCenter);
    row->addWidget(m_remove, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setRemoveDisabled(removeDisabled);
}

void SidebarButtons::setRemoveDisabled(bool disabled)
{
    m_remove->setEnabled(!disabled);
}
