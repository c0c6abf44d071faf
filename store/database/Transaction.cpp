#include "Transaction.h"

#include "Database.h"

#include <QString>

#include <atomic>

Transaction::Transaction(Database& database) : m_database(database)
{
    m_database.refuseIfMoved();
    // IMMEDIATE: a write takes the file's write lock at once, so it cannot
    // fail half-way on a lock another process holds.
    m_database.execute(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"));
}

Transaction::~Transaction()
{
    if (m_open && m_database.isInTransaction()) {
        try {
            m_database.execute(QStringLiteral("ROLLBACK TRANSACTION"));
        } catch (...) {
            // A failed rollback leaves SQLite's own automatic rollback.
        }
    }
}

void Transaction::commit()
{
    m_database.execute(QStringLiteral("COMMIT TRANSACTION"));
    m_open = false;
}

namespace {
std::atomic<int> nextSavepoint{1};
QString savepointName(int number)
{
    return QStringLiteral("rollkeep_savepoint_%1").arg(number);
}
} // namespace

Savepoint::Savepoint(Database& database) : m_database(database), m_number(nextSavepoint++)
{
    m_database.execute(QStringLiteral("SAVEPOINT ") + savepointName(m_number));
}

Savepoint::~Savepoint()
{
    if (!m_open)
        return;
    try {
        m_database.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(m_number));
        m_database.execute(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(m_number));
    } catch (...) {
        // The enclosing transaction's rollback undoes what is left.
    }
}

void Savepoint::release()
{
    m_database.execute(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(m_number));
    m_open = false;
}
