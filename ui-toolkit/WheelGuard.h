#pragma once

class QWidget;

// A value control (a combo box, a spin box, a date control) under the mouse
// takes the wheel only once the user has given it the keyboard focus, by a
// click or Tab. Without the focus a wheel turn passing over it changes
// nothing: it goes on to the control's parents, so the scroll area around
// it scrolls. The wheel itself no longer gives the control the focus. A
// guarded control that has the focus has it drawn, however it got it.
namespace WheelGuard {

// Guards one control; guarding it again does nothing.
void guard(QWidget* control);
// Guards `root` and every combo box and spin box (date controls included)
// inside it at the time of the call.
void guardValueControls(QWidget* root);

} // namespace WheelGuard
