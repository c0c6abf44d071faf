/*
 * Queues work to an object living on a private thread, whose event loop runs it in order.
 */
#include "SerialExecutor.h"

#include <QCoreApplication>

SerialExecutor::SerialExecutor(const QString& name)
    : m_thread(std::make_unique<QThread>())
    , m_context(std::make_unique<QObject>())
{
    m_thread->setObjectName(name);
    // Queued calls run on their receiver's thread, so the context moves there before work is
    // posted.
    m_context->moveToThread(m_thread.get());
    m_thread->start();
}

SerialExecutor::~SerialExecutor()
{
    // The quit is queued behind the work already posted, so that work runs.
    QMetaObject::invokeMethod(m_context.get(), [thread = m_thread.get()] { thread->quit(); }, Qt::QueuedConnection);
    m_thread->wait();
    // Deleted only once the thread has ended, so no call can still be using it.
    m_context.reset();
}

void SerialExecutor::post(std::function<void()> task)
{
    QMetaObject::invokeMethod(m_context.get(), std::move(task), Qt::QueuedConnection);
}

QString CancelledError::description() const
{
    return QCoreApplication::translate("SerialExecutor", "The operation was cancelled.");
}
