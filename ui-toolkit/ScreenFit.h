#pragma once

#include <QHash>
#include <QMargins>
#include <QObject>
#include <QPointer>

class QScreen;
class QWidget;
class QWindow;

// Every window opens inside the available area of its screen (the screen
// less its panels and docks): a size remembered on a larger screen, a first
// size made for a common desktop, or a scale factor that makes a sheet taller
// than a small laptop's screen would otherwise put a title bar or the
// buttons of a window out of reach. Installed once on the application, the
// filter fits each top-level window, title bar and frame included, as it is
// shown: moved in first, and shrunk only where moving cannot make it fit. A
// window the program did not size opens at the size its content asks for;
// one it did not place opens where it would (a dialog over its parent, a
// main window where the window manager puts it) and is then moved in where
// it stands out.
//
// Before the window system has framed a window its decorations are not
// known: they are taken to be those it drew around the last window it
// showed, and once the window is on the screen it is fitted again with its
// own. A window is always placed by its client area, which the window
// system keeps where it is asked to; a frame position given before the
// frame exists would be taken as the client's.
// Menus, tooltips and other popups place themselves.
class ScreenFit : public QObject
{
    Q_OBJECT

public:
    // Installs the one filter on the application; again does nothing.
    static void install();

    // Fits the window, as its frame will stand on the screen it opens on.
    static void fit(QWidget* window);
    // The screen the window opens on: its own once placed, else its
    // parent's, else the one under the pointer.
    static QScreen* screenOf(const QWidget* window);
    // The window's decorations: as the window system reports them once the
    // window is on the screen, else as it drew them last (expected below),
    // else a title bar and a thin border.
    static QMargins frameMargins(const QWidget* window);
    // The decorations to take for windows not yet on the screen, as a
    // window saved in an earlier session had them, until the window system
    // shows one.
    static void expectFrameMargins(const QMargins& margins);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    // Shrinks the window to its screen, and moves it inside where `move`.
    static void place(QWidget* window, bool move);
    // Shown windows that the window system has not yet put on the screen:
    // each is fitted again with its own decorations once it has.
    QHash<QWindow*, QPointer<QWidget>> m_notYetShown;
};
