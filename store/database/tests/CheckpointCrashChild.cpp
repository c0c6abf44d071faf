// Opens the catalogue named by its argument as the program does (the log on,
// reads separate), adds one item, says "checkpointed" on its output once the
// file itself holds it, and then waits to be killed: the test's stand-in for
// a crash after an edit.
#include "DatabaseQueue.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <catalogue>\n", argv[0]);
        return 2;
    }
    DatabaseQueue queue(QString::fromLocal8Bit(argv[1]));
    queue.separateReads();
    if (!queue.readsAreSeparate()) {
        std::fprintf(stderr, "the catalogue could not keep its write-ahead log\n");
        return 1;
    }
    QObject::connect(&queue, &DatabaseQueue::logCheckpointed, [] {
        std::printf("checkpointed\n");
        std::fflush(stdout);
    });
    queue.write([](Database& db) { db.execute(QStringLiteral("INSERT INTO item (name) VALUES ('before the crash')")); });
    return application.exec();
}
