/*
 * Swaps Qt's process-wide message handler for one that stores each message, and puts the former
 * handler back on destruction. Qt takes a plain function, so the lines and their mutex are static
 * and shared by all instances: a new capture empties the list, and nested ones must end in reverse
 * order.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the log lines written while it lives, from any thread, as
// "category: message".
class LogCapture
{
public:
    LogCapture()
    {
        QMutexLocker lock(&mutex());
        lines().clear();
        // The mutex is still held here, so a message arriving through the new handler waits until
        // the old one is stored.
        m_previous = qInstallMessageHandler(&LogCapture::record);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList captured(QtMsgType type) const
    {
        QMutexLocker lock(&mutex());
        QStringList found;
        for (const auto& [lineType, line] : lines()) {
            if (lineType == type)
                found.append(line);
        }
        return found;
    }

private:
    static QMutex& mutex()
    {
        static QMutex instance;
        return instance;
    }
    static QList<std::pair<QtMsgType, QString>>& lines()
    {
        static QList<std::pair<QtMsgType, QString>> instance;
        return instance;
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QMutexLocker lock(&mutex());
        lines().append({ type, QString::fromUtf8(context.category) + QStringLiteral(": ") + message });
    }

    QtMessageHandler m_previous = nullptr;
};
