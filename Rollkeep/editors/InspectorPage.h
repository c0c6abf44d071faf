#pragma once

#include <QString>

class QLabel;
class QWidget;

// The pieces the inspector pages share.
namespace InspectorPage {

// A section's title: bold, in the secondary foreground level.
QLabel* sectionHeader(const QString& title, QWidget* parent);
// The control with its title under it, centred; the control is named after
// the title so that the page can find it again.
QWidget* labelledRow(QWidget* control, const QString& title, QWidget* parent);
// The name of the control of `page` that holds the keyboard focus, so that
// the same control takes it again once the page is rebuilt.
QString focusedControl(QWidget* page);

} // namespace InspectorPage
