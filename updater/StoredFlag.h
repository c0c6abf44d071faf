#pragma once

#include <QString>

#include <optional>

// A yes-or-no setting as the user's settings file holds it: a Boolean, or
// the text "true" or "false" an INI file gives back. Anything else, and no
// value, is none.
std::optional<bool> storedFlag(const QString& key);
