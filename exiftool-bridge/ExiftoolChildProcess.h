#pragma once

class QProcess;

// Child processes of exiftool: a stay-open exiftool does not exit when its
// standard input closes, so each child asks the kernel to end it when the
// thread that started it goes away (the application died or the bridge's
// thread ended) rather than live on unowned.
namespace ExiftoolChildProcess {
void endWithParent(QProcess& process);
}
