#pragma once

#include <QString>
#include <QUrl>

// The Help menu's web addresses and the maker's name. Each is a setting of
// its own ("HelpURL", "MakerName", "MakerURL", "FollowUsURL") whose default
// is chosen when the program is built.
namespace HelpLinks {

inline const QString helpURLKey = QStringLiteral("HelpURL");
inline const QString makerNameKey = QStringLiteral("MakerName");
inline const QString makerURLKey = QStringLiteral("MakerURL");
inline const QString followUsURLKey = QStringLiteral("FollowUsURL");

QUrl helpURL();
QString makerName();
QUrl makerURL();
QUrl followUsURL();

// Opens a web address in the user's browser; anything but an absolute http
// or https address is refused (logged, not opened). Returns whether it was
// handed on.
bool open(const QUrl& url);

} // namespace HelpLinks
