#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Reports every change of the keyboard's modifier keys (Shift, Control, Alt,
// Meta) made while the observed widget's window has the keyboard, with all
// modifiers now held (not only the one that changed). It watches the
// application's key events without taking the focus from anything and
// without consuming the events. Lives as long as the observed widget.
class KeyboardEvent : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(Qt::KeyboardModifiers)>;

    KeyboardEvent(QWidget* observed, Callback callback);
    ~KeyboardEvent() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool concernsObserved(QObject* receiver) const;

    QPointer<QWidget> m_observed;
    Callback m_callback;
    Qt::KeyboardModifiers m_last;
};

// Starts reporting modifier changes for `observed` to `callback`.
KeyboardEvent* keyboardEvent(QWidget* observed, KeyboardEvent::Callback callback);
