/*
 * Throws a small RollkeepError subclass on a worker thread and checks that a QFuture delivers it
 * to the waiting thread with its type and texts intact.
 */
#include "RollkeepError.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace {

class SampleError : public RollkeepError {
public:
    explicit SampleError(QString text) : m_text(std::move(text)) { }
    QString description() const override { return m_text; }
    std::optional<QString> recoverySuggestion() const override { return QStringLiteral("Try again."); }
    // The future stores a clone and rethrows that, so a subclass without this line could lose its
    // own type on the way.
    ROLLKEEP_ERROR_CLONEABLE(SampleError)

private:
    QString m_text;
};

TEST(RollkeepErrorTest, KeepsItsTypeAndTextAcrossAFuture)
{
    QFuture<int> future = QtConcurrent::run([]() -> int { throw SampleError(QStringLiteral("Disk is full")); });
    try {
        future.waitForFinished();
        FAIL() << "the error was lost";
    } catch (const SampleError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("Disk is full"));
        EXPECT_EQ(error.recoverySuggestion(), QStringLiteral("Try again."));
        EXPECT_STREQ(error.what(), "Disk is full");
    }
}

} // namespace
