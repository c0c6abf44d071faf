#include "ScreenFit.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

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

} // namespace

void ScreenFit::install()
{
    static ScreenFit* filter = nullptr;
    if (filter)
        return;
    filter = new ScreenFit(qApp);
    qApp->installEventFilter(filter);
}

QRect ScreenFit::fitted(const QRect& frame, const QRect& available)
{
    if (available.isEmpty())
        return frame;
    QRect result(frame.topLeft(), frame.size().boundedTo(available.size()));
    result.moveLeft(std::clamp(result.left(), available.left(), available.right() - result.width() + 1));
    result.moveTop(std::clamp(result.top(), available.top(), available.bottom() - result.height() + 1));
    return result;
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
    if (window->windowHandle()) {
        const QMargins reported = window->windowHandle()->frameMargins();
        if (!reported.isNull())
            return reported;
    }
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    const int border = std::max(1, window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    const int titleBar = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight),
                                  2 * window->fontMetrics().height());
    return { border, titleBar, border, border };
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
    const QRect available = screen->availableGeometry();
    const QMargins margins = frameMargins(window);
    const QRect frame = window->geometry().marginsAdded(margins);
    const QRect fit = fitted(frame, available);
    if (fit == frame)
        return;
    const QSize size = fit.marginsRemoved(margins).size();
    if (size != window->size()) {
        // The window's layout may ask for more than the screen has; the
        // screen wins, and the window's content scrolls or squeezes.
        if (window->minimumWidth() > size.width() || window->minimumHeight() > size.height())
            window->setMinimumSize(window->minimumSize().boundedTo(size));
        window->resize(size);
    }
    // A top-level widget's position is its frame's.
    if (move && fit.topLeft() != frame.topLeft())
        window->move(fit.topLeft());
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (isPlacedWindow(widget)) {
            if (widget->testAttribute(Qt::WA_Moved)) {
                fit(widget);
            } else {
                // Not placed yet: a dialog centres itself over its parent
                // as it shows, after this. Its size is fitted now, its
                // place once it stands where it opened.
                place(widget, false);
                QMetaObject::invokeMethod(
                    this,
                    [window = QPointer<QWidget>(widget)] {
                        if (window && window->isVisible())
                            fit(window);
                    },
                    Qt::QueuedConnection);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
