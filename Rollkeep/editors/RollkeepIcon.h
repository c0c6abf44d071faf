#pragma once

#include <QIcon>

// The application's icon: the one the application set for its windows,
// else the drawing the editors carry.
QIcon rollkeepIcon();
