#include "ScreenFit.h"

#include "WindowPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace {

// The decorations the window system drew around the last window it showed.
std::optional<QMargins> drawnDecorations;

bool isPlacedWindow(const QWidget* widget)
{
    if (!widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
    case Qt::SubWindow:
        return false;
    default:
        return !widget->testAttribute(Qt::WA_DontShowOnScreen);
    }
}

bool isOnScreen(const QWidget* window)
{
    return window->windowHandle() && window->windowHandle()->isExposed();
}

} // namespace

void ScreenFit::install()
{
    static ScreenFit* filter = nullptr;
    if (filter)
        return;
    filter = new ScreenFit(qApp);
    qApp->installEventFilter(filter);
}

QScreen* ScreenFit::screenOf(const QWidget* window)
{
    if (window->windowHandle() && window->windowHandle()->screen() && window->testAttribute(Qt::WA_Moved))
        return window->windowHandle()->screen();
    if (const QWidget* parent = window->parentWidget())
        return parent->window()->screen();
    if (QScreen* underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return underPointer;
    return window->screen();
}

QMargins ScreenFit::frameMargins(const QWidget* window)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    // Only a window on the screen has its frame; before, the window system
    // reports none.
    if (isOnScreen(window))
        return window->windowHandle()->frameMargins();
    if (drawnDecorations)
        return *drawnDecorations;
    const int border = std::max(1, window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    const int titleBar = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight),
                                  2 * window->fontMetrics().height());
    return { border, titleBar, border, border };
}

void ScreenFit::expectFrameMargins(const QMargins& margins)
{
    drawnDecorations = margins;
}

void ScreenFit::fit(QWidget* window)
{
    place(window, true);
}

void ScreenFit::place(QWidget* window, bool move)
{
    QScreen* screen = screenOf(window);
    if (!screen)
        return;
    QRect client = WindowPlacement::placed(window->geometry(), frameMargins(window), { screen->availableGeometry() });
    if (!move)
        client.moveTopLeft(window->geometry().topLeft());
    if (client == window->geometry())
        return;
    if (client.size() != window->size()) {
        // The window's layout may ask for more than the screen has; the
        // screen wins, and the window's content scrolls or squeezes.
        if (window->minimumWidth() > client.width() || window->minimumHeight() > client.height())
            window->setMinimumSize(window->minimumSize().boundedTo(client.size()));
    }
    if (move)
        window->setGeometry(client);
    else
        window->resize(client.size());
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (isPlacedWindow(widget)) {
            // Qt opens a window the program did not size at most two thirds
            // of its screen, so a content that scrolls would scroll on a
            // screen with room for it: it opens at the size it asks for,
            // shrunk below only where the screen is smaller.
            if (!widget->testAttribute(Qt::WA_Resized))
                widget->resize(widget->sizeHint().expandedTo(widget->minimumSize()));
            // A window not placed by the program opens where it would: a
            // dialog centres itself over its parent as it shows, after
            // this, and the window manager places the others. Its size is
            // fitted now, its place once it stands where it opened.
            place(widget, widget->testAttribute(Qt::WA_Moved));
            m_notYetShown.insert(widget->windowHandle(), widget);
        }
    } else if (event->type() == QEvent::Hide && watched->isWidgetType() && !m_notYetShown.isEmpty()) {
        if (const auto* widget = static_cast<QWidget*>(watched); widget->isWindow())
            m_notYetShown.remove(widget->windowHandle());
    } else if (event->type() == QEvent::Expose && watched->isWindowType() && !m_notYetShown.isEmpty()) {
        auto* window = static_cast<QWindow*>(watched);
        if (window->isExposed()) {
            if (const QPointer<QWidget> widget = m_notYetShown.take(window); widget && widget->isVisible()) {
                if (!widget->windowFlags().testFlag(Qt::FramelessWindowHint))
                    drawnDecorations = window->frameMargins();
                fit(widget);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
