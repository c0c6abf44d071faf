/*
 * A checkable icon button whose symbol follows its checked state and palette. The colour is handed
 * over when the icon is made, so updateIcon() has to run again on every toggle and every palette
 * change.
 */
#include "NavigationTab.h"

#include "AppSymbols.h"
#include "ForegroundStyle.h"
#include "NamedColors.h"

#include <QEvent>

NavigationTab::NavigationTab(const QString& title, const QString& image, int item, const QString& helpText,
                             QWidget* parent)
    : QToolButton(parent)
    , m_title(title)
    , m_image(image)
    , m_item(item)
{
    setCheckable(true);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setText(title);
    setAccessibleName(title);
    setToolTip(helpText);
    setIconSize(QSize(16, 16));
    // The Tab key reaches the button, while a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::toggled, this, &NavigationTab::updateIcon);
    // A new button is unchecked and emits no toggled for that, so the first icon is set by hand.
    updateIcon();
}

void NavigationTab::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateIcon();
}

void NavigationTab::updateIcon()
{
    if (isChecked())
        setIcon(appSymbolIcon(m_image, accentColor(palette()), SymbolVariant::fill));
    else
        setIcon(appSymbolIcon(m_image, foregroundColor(palette(), ForegroundLevel::secondary)));
}
