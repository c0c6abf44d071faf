/*
 * Holds the progress values of a batch behind one mutex, so that one thread can write while others
 * read. A setter stores under the lock and emits changed after releasing it; the signal carries no
 * value, so receivers ask the getters.
 */
#include "ExiftoolProgress.h"

#include <QMutexLocker>

ExiftoolProgress::ExiftoolProgress(QObject* parent) : QObject(parent) {}

qint64 ExiftoolProgress::totalUnitCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_total;
}

qint64 ExiftoolProgress::completedUnitCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_completed;
}

QString ExiftoolProgress::file() const
{
    QMutexLocker lock(&m_mutex);
    return m_file;
}

double ExiftoolProgress::fractionCompleted() const
{
    QMutexLocker lock(&m_mutex);
    // Both counts are read under one lock, so they belong together; 3 of 12 gives 0.25.
    return m_total > 0 ? double(m_completed) / double(m_total) : 0.0;
}

void ExiftoolProgress::setTotalUnitCount(qint64 total)
{
    {
        // The inner block releases the lock before the signal: a directly connected receiver that
        // calls a getter would otherwise deadlock on this non-recursive mutex.
        QMutexLocker lock(&m_mutex);
        m_total = total;
    }
    Q_EMIT changed();
}

void ExiftoolProgress::setCompletedUnitCount(qint64 completed)
{
    {
        QMutexLocker lock(&m_mutex);
        m_completed = completed;
    }
    Q_EMIT changed();
}

void ExiftoolProgress::setFile(const QString& file)
{
    {
        QMutexLocker lock(&m_mutex);
        m_file = file;
    }
    Q_EMIT changed();
}

void ExiftoolProgress::advance(qint64 completed, const QString& file)
{
    {
        QMutexLocker lock(&m_mutex);
        m_completed = completed;
        m_file = file;
    }
    Q_EMIT changed();
}

bool ExiftoolProgress::isAnswering() const
{
    QMutexLocker lock(&m_mutex);
    return m_answering;
}

void ExiftoolProgress::setAnswering(bool answering)
{
    {
        QMutexLocker lock(&m_mutex);
        // Setting the same value again emits nothing.
        if (m_answering == answering)
            return;
        m_answering = answering;
    }
    Q_EMIT changed();
}
