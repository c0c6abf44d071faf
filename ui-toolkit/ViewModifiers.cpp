/*
 * Sets a widget's visibility or enabled state on the spot, and subscribes callbacks to the
 * application's state changes. The one-sided reactions are built on onAppActive, which reduces
 * Qt's states to active or not and drops repeats; they only filter the value it reports.
 */
#include "ViewModifiers.h"

#include <QGuiApplication>
#include <QWidget>

#include <memory>

void debugOnly(QWidget* widget, bool show)
{
    if (!show)
        widget->setVisible(false);
}

void enabled(QWidget* widget, bool on)
{
    widget->setEnabled(on);
}

void enabled(QWidget* widget, std::optional<bool> on)
{
    if (on)
        widget->setEnabled(*on);
}

QMetaObject::Connection onAppActive(QObject* context, std::function<void(bool)> action)
{
    // The application moves between several states (inactive, hidden,
    // suspended); only entering and leaving the active one is reported.
    auto wasActive = std::make_shared<bool>(QGuiApplication::applicationState() == Qt::ApplicationActive);
    // The lambda's call operator is const, so it could not change a bool captured by value; the
    // shared pointer gives it state to update.
    return QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, context,
                            [wasActive, action = std::move(action)](Qt::ApplicationState state) {
                                const bool active = state == Qt::ApplicationActive;
                                // Going from inactive to hidden yields false twice; the second
                                // stops here.
                                if (active == *wasActive)
                                    return;
                                *wasActive = active;
                                action(active);
                            });
}

QMetaObject::Connection onBackground(QObject* context, std::function<void()> action)
{
    return onAppActive(context, [action = std::move(action)](bool active) {
        if (!active)
            action();
    });
}

QMetaObject::Connection onForeground(QObject* context, std::function<void()> action)
{
    return onAppActive(context, [action = std::move(action)](bool active) {
        if (active)
            action();
    });
}
