#pragma once

#include <QMetaObject>

#include <functional>
#include <optional>

class QObject;
class QWidget;

// Keeps `widget` out of the interface (not drawn, taking no room) unless
// `show` is true; with true the widget is left as it is.
void debugOnly(QWidget* widget, bool show);

// Enables or disables `widget`; an absent value leaves it as it is.
void enabled(QWidget* widget, bool on);
void enabled(QWidget* widget, std::optional<bool> on);

// Reactions to the application losing or gaining the active state (the user
// switching to another application and back). Each runs while `context`
// lives.
QMetaObject::Connection onBackground(QObject* context, std::function<void()> action);
QMetaObject::Connection onForeground(QObject* context, std::function<void()> action);
// The action with false on losing and true on gaining the active state.
QMetaObject::Connection onAppActive(QObject* context, std::function<void(bool)> action);
