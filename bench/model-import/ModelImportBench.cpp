// File › Import… of models backups from 12,500 to 200,000 cameras into an
// empty catalogue, as the import runs it: the file read and decoded, then
// every record placed in one write. Prints the time of each size and per
// camera; the goal is an import in time proportional to its size.

#include "Goal.h"
#include "LargeModelsBackup.h"
#include "ModelImportJob.h"
#include "ModelImportProgress.h"
#include "RollManager.h"
#include "StepBound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int rounds = 3;
// Per camera, the largest backup may cost at most this many times the
// smallest: proportional, with room for caches that a larger catalogue
// outgrows.
constexpr double proportionLimit = 2.0;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One import of the backup at `path` into a new catalogue, in milliseconds.
double importOnce(const QString& path)
{
    QTemporaryDir folder;
    RollManager catalogue(folder.filePath(QStringLiteral("Rollkeep.db")), false);
    auto progress = std::make_shared<ModelImportProgress>();
    QElapsedTimer timer;
    timer.start();
    QFuture<void> run = ModelImportJob::start(path, catalogue.dbQueue(), progress);
    run.waitForFinished();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    StepBound::begin("the model-import benchmark, every import", std::chrono::minutes(20));
    QTemporaryDir files;
    std::printf("%10s %10s %12s %14s\n", "cameras", "MB", "import ms", "us per camera");
    std::vector<double> perCamera;
    for (const int cameras : {12500, 25000, 50000, 100000, 200000}) {
        const QString path = files.filePath(QStringLiteral("backup-%1.json").arg(cameras));
        const QByteArray backup = largeModelsBackup(cameras);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(backup) != backup.size())
            qFatal("cannot write the backup");
        file.close();
        std::vector<double> times;
        for (int round = 0; round < rounds; ++round)
            times.push_back(importOnce(path));
        const double time = median(times);
        perCamera.push_back(time * 1000 / cameras);
        std::printf("%10d %10.1f %12.0f %14.2f\n", cameras, double(backup.size()) / 1e6, time, perCamera.back());
    }
    const double proportion = perCamera.back() / perCamera.front();
    std::printf("per camera, 200,000 against 12,500: %.2f times (goal at most %.1f): %s\n", proportion,
                proportionLimit, Goal::verdict(proportion <= proportionLimit));
    return 0;
}
