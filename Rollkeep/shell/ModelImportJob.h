#pragma once

#include <QFuture>
#include <QString>

#include <memory>

class DatabaseQueue;
class ModelImportProgress;

// File › Import… of a models backup, off the calling thread: on a thread of
// the pool the file is read and decoded, then all of its records are placed
// (CustomsManager::importModels) in one write of the catalogue, counted on
// `progress` as they go. The future finishes with the first error
// (ModelsBackupError, a StoreError), or with ModelImportProgress::Cancelled
// once `progress` is cancelled; either way the catalogue is as it was.
namespace ModelImportJob {

QFuture<void> start(const QString& path, DatabaseQueue& queue, std::shared_ptr<ModelImportProgress> progress);

} // namespace ModelImportJob
