/*
 * Runs an import on a pool thread: decodes the file, places the records in one write, and logs a
 * cancelled or completed run.
 */
#include "ModelImportJob.h"

#include "BackupContentType.h"
#include "CustomsManager.h"
#include "CustomsManagerLog.h"
#include "DatabaseQueue.h"
#include "ModelImportProgress.h"

#include <QtConcurrent/QtConcurrentRun>

namespace ModelImportJob {

QFuture<void> start(const QString& path, DatabaseQueue& queue, std::shared_ptr<ModelImportProgress> progress)
{
    // Only a reference to the queue is captured, so the queue must outlive this work; path and
    // progress are held by the lambda itself.
    return QtConcurrent::run([path, &queue, progress = std::move(progress)] {
        try {
            const CustomsManager backup = CustomsManager::fromFile(path, BackupContentTypes::ofFile(path));
            // Reading takes no progress, so a cancel made during it is first noticed here.
            progress->checkCancelled();
            const CustomsManager::ImportList everything;
            queue.write([&](Database& database) { backup.importModels(database, everything, progress.get()); });
        } catch (const ModelImportProgress::Cancelled&) {
            qCInfo(lcCustomsManager, "The model import was cancelled after %lld of %lld records; nothing of it "
                                     "was stored",
                   static_cast<long long>(progress->completed()), static_cast<long long>(progress->total()));
            throw;
        }
        qCInfo(lcCustomsManager, "Model import stored %lld records", static_cast<long long>(progress->total()));
    });
}

} // namespace ModelImportJob
