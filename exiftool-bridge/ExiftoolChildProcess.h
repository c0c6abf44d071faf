#pragma once

class QProcess;

// Child processes of exiftool. exiftool removes the temporary file of the
// image it is rewriting when it gets SIGINT (not on SIGTERM), so it is
// always ended with SIGINT: by the bridge, and by the kernel when the
// thread that started it goes away (the application died or the bridge's
// thread ended), since a stay-open exiftool does not exit when its
// standard input closes.
namespace ExiftoolChildProcess {

// Makes the child get SIGINT when its starting thread ends. Call before
// starting the process.
void endWithParent(QProcess& process);

// Sends SIGINT and waits for the end; kills the process if it is still
// there after `milliseconds`. Delivers `finished` on the calling thread.
void interrupt(QProcess& process, int milliseconds = 10000);

} // namespace ExiftoolChildProcess
