#pragma once

#include <QString>

// The machine's load average over the last minute, as /proc/loadavg gives
// it; "?" when it cannot be read.
QString loadAverage();

// A memory figure of this process from /proc/self/status, in megabytes:
// "VmRSS:" what is resident now, "VmHWM:" the most that was. -1 when it
// cannot be read.
qint64 processMegabytes(const char* field);
