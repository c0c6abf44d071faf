#include "ExiftoolChildProcess.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace ExiftoolChildProcess {

void endWithParent(QProcess& process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        // An ignored SIGINT would be inherited across exec (a program
        // started in the background ignores it); exiftool must act on it.
        ::signal(SIGINT, SIG_DFL);
        ::prctl(PR_SET_PDEATHSIG, SIGINT);
        // The parent may have died between fork and prctl.
        if (::getppid() != parent)
            ::_exit(1);
    });
}

void interrupt(QProcess& process, int milliseconds)
{
    if (process.state() == QProcess::NotRunning)
        return;
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(pid_t(pid), SIGINT);
    if (!process.waitForFinished(milliseconds)) {
        process.kill();
        process.waitForFinished(milliseconds);
    }
}

} // namespace ExiftoolChildProcess
