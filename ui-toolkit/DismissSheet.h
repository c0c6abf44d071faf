#pragma once

class QWidget;

// Closes the sheet (a window-modal dialog, or any window) that `inside` is
// shown in, whether or not that window is the active one.
void dismissSheet(QWidget* inside);
