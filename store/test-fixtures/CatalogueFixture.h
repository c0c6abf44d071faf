/*
 * Gives each test its own database queue and passes the test's read and write bodies on to it.
 */
#pragma once

#include "DatabaseManager.h"
#include "DatabaseQueue.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A catalogue file in a fresh temporary folder, prepared to the current schema.
class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here returns with queue still null; the test body is then skipped.
        ASSERT_TRUE(folder.isValid());
        queue = std::make_unique<DatabaseQueue>(folder.filePath(QStringLiteral("Rollkeep.db")));
        ASSERT_NO_THROW(DatabaseManager::prepare(*queue));
    }

    template <typename F>
    auto write(F&& body)
    {
        return queue->write(std::forward<F>(body));
    }

    template <typename F>
    auto read(F&& body)
    {
        return queue->read(std::forward<F>(body));
    }

    QTemporaryDir folder;
    // Declared after folder so it is destroyed first, before the folder is deleted from disk.
    std::unique_ptr<DatabaseQueue> queue;
};
