#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QScreen;
class QWidget;

// Every window opens inside the available area of its screen (the screen
// less its panels and docks): a size remembered on a larger screen, a first
// size made for a common desktop, or a scale factor that makes a sheet taller
// than a small laptop's screen would otherwise put a title bar or the
// buttons of a window out of reach. Installed once on the application, the
// filter fits each top-level window, title bar and frame included, as it is
// shown: moved in first, and shrunk only where moving cannot make it fit. A
// window the program did not place opens where it would (a dialog over its
// parent) and is then moved in where it stands out.
// Menus, tooltips and other popups place themselves.
class ScreenFit : public QObject
{
    Q_OBJECT

public:
    // Installs the one filter on the application; again does nothing.
    static void install();

    // `frame` moved into `available`, and shrunk to it where it is larger.
    static QRect fitted(const QRect& frame, const QRect& available);
    // Fits the window, as its frame will stand on the screen it opens on.
    static void fit(QWidget* window);
    // The screen the window opens on: its own once placed, else its
    // parent's, else the one under the pointer.
    static QScreen* screenOf(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    // The window's decorations: as the window system reports them once it
    // has shown the window, otherwise a title bar and a thin border.
    static QMargins frameMargins(const QWidget* window);
    // Shrinks the window to its screen, and moves it inside where `move`.
    static void place(QWidget* window, bool move);
};
