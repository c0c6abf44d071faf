/*
 * Builds the titles and captioned controls of the inspector pages, and finds the named control
 * that holds the focus.
 */
#include "InspectorPage.h"

#include "ForegroundStyle.h"
#include "LabelledView.h"

#include <QApplication>
#include <QLabel>

QLabel* InspectorPage::sectionHeader(const QString& title, QWidget* parent)
{
    auto* header = new QLabel(title, parent);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    QPalette dimmed = header->palette();
    applyForegroundLevel(dimmed, ForegroundLevel::secondary);
    header->setPalette(dimmed);
    return header;
}

QWidget* InspectorPage::labelledRow(QWidget* control, const QString& title, QWidget* parent)
{
    control->setObjectName(title);
    return new LabelledView(control, title, Qt::AlignHCenter, false, parent);
}

QString InspectorPage::focusedControl(QWidget* page)
{
    // The focus may sit on an unnamed child inside a control, so the walk climbs to the first
    // named parent. With no focus, or none inside the page, the name is empty.
    for (QWidget* widget = QApplication::focusWidget(); widget && widget != page; widget = widget->parentWidget()) {
        if (!widget->objectName().isEmpty() && page->isAncestorOf(widget))
            return widget->objectName();
    }
    return {};
}
