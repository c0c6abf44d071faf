#pragma once

#include <QString>

// A menu entry's text for `text` shown as it is: Qt takes a single "&" for
// the mark of a keyboard accelerator ("Camera & Lens" would show
// "Camera _Lens"), so each is doubled. For every menu text built from a name
// or holding "&".
QString menuText(QString text);
