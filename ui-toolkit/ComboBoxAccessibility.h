#pragma once

// A screen reader announces a control by its accessible name. Qt's own
// accessible interface for combo boxes on Linux answers the name with the
// current choice ("Hour"), so the reader says the value and never what the
// box sets ("Interval unit"). Installed once on the application, this gives
// every combo box an interface whose name is its accessible name where one
// is set (the current choice otherwise, as before); its value is the
// current choice, and its list and its action (opening the list) are as
// Qt's.
namespace ComboBoxAccessibility {

// Installs the interface's factory; again does nothing.
void install();

} // namespace ComboBoxAccessibility
