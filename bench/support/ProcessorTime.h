#pragma once

#include <QHash>
#include <QString>

// Processor time (user and system, in seconds) spent by this process and by
// its child processes, so that a benchmark can judge the work a step did
// rather than the wall time a busy machine stretches. A child still running
// is read from /proc/<pid>/stat; one that ended counts once its parent has
// waited for it (getrusage(RUSAGE_CHILDREN)), so the difference of two
// readings is the work done in between by both, whichever children ended
// meanwhile.
struct ProcessorTime {
    double own = 0;      // this process, every thread
    double children = 0; // its child processes, running or ended

    static ProcessorTime now();
    // This process's alone, without the look through /proc that the
    // children's takes (a few milliseconds where many processes run).
    static double ownNow();
    ProcessorTime operator-(const ProcessorTime& earlier) const
    {
        return { own - earlier.own, children - earlier.children };
    }
    double total() const { return own + children; }
};

// The processor time a running process has spent so far, from
// /proc/<pid>/stat; -1 when it cannot be read.
double processorSecondsOf(qint64 pid);

// The processor time of each thread of this process so far, by thread id,
// with the thread's name, from /proc/self/task; what a thread spent is
// known until it ends.
struct ThreadTimes {
    struct Thread {
        QString name;
        double seconds = 0;
    };
    QHash<qint64, Thread> byId;

    static ThreadTimes now();
    // What the threads spent from `before` until each was last seen in
    // `later` (the latest reading first that still holds it), summed by
    // thread name.
    static QHash<QString, double> spentByName(const ThreadTimes& before, const QList<ThreadTimes>& later);
};
