#pragma once

#include <QByteArray>

class QWidget;

// A top-level window's place kept from one session to the next: its client
// area (the one it has when not maximized), the decorations the window
// system drew around it, and whether it was maximized. Restored with the
// same decorations, the frame comes back exactly where it was left; moved
// in, and shrunk only where it must, where the screen is now smaller or
// gone.
namespace WindowGeometry {

QByteArray save(const QWidget* window);
// Places `window`, not yet shown, as `saved` says; false where `saved`
// holds no place (empty, or written in another form).
bool restore(QWidget* window, const QByteArray& saved);

} // namespace WindowGeometry
