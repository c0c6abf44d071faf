/*
 * Turns the application's key events into one callback per change of the held modifiers. The
 * filter on qApp drops events that are not a modifier key in the observed widget's window, works
 * out which modifiers are held after the event and compares them with m_last, the state known
 * before it.
 */
#include "KeyboardEvent.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

namespace {

// Qt::KeypadModifier is left out, so it can neither reach the callback nor make a state look
// different from m_last.
constexpr Qt::KeyboardModifiers reported =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::GroupSwitchModifier;

Qt::KeyboardModifier modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::MetaModifier;
    case Qt::Key_AltGr:
    case Qt::Key_Mode_switch:
        return Qt::GroupSwitchModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace

// m_last starts with what is held now, so if Shift is already down, its release counts as a
// change.
KeyboardEvent::KeyboardEvent(QWidget* observed, Callback callback)
    : QObject(observed),
      m_observed(observed),
      m_callback(std::move(callback)),
      m_last(QGuiApplication::keyboardModifiers() & reported)
{
    qApp->installEventFilter(this);
}

KeyboardEvent::~KeyboardEvent()
{
    qApp->removeEventFilter(this);
}

bool KeyboardEvent::concernsObserved(QObject* receiver) const
{
    // The guarded pointer is null once the observed widget is gone, while this filter may still be
    // installed.
    if (!m_observed)
        return false;
    QWidget* window = m_observed->window();
    if (auto* widget = qobject_cast<QWidget*>(receiver))
        return widget->window() == window;
    // The native window receives a key event before the widgets in it do, and it is a QWindow, not
    // a QWidget.
    if (auto* qwindow = qobject_cast<QWindow*>(receiver))
        return window->windowHandle() == qwindow;
    return false;
}

bool KeyboardEvent::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifier changed = modifierOfKey(key->key());
    if (changed == Qt::NoModifier || key->isAutoRepeat() || !concernsObserved(watched))
        return false;
    // Platforms differ on whether a modifier's own press and release already
    // show in the event's modifiers; set or clear it explicitly.
    Qt::KeyboardModifiers now = key->modifiers() & reported;
    if (event->type() == QEvent::KeyPress)
        now |= changed;
    else
        now &= ~Qt::KeyboardModifiers(changed);
    // One key event reaches the filter once per receiver on its way (window,
    // focus widget, parents); report the change once.
    if (now == m_last)
        return false;
    // Stored before the callback runs, so that a callback which spins an event loop is compared
    // against the new state.
    m_last = now;
    if (m_callback)
        m_callback(now);
    return false;
}

KeyboardEvent* keyboardEvent(QWidget* observed, KeyboardEvent::Callback callback)
{
    return new KeyboardEvent(observed, std::move(callback));
}
