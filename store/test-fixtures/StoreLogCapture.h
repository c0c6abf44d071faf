#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>

// Collects every log line written while it lives, whatever thread writes it,
// each with its category.
class StoreLogCapture {
public:
    StoreLogCapture()
    {
        {
            QMutexLocker lock(&currentMutex());
            s_current = this;
        }
        m_previous = qInstallMessageHandler(&StoreLogCapture::record);
    }
    ~StoreLogCapture()
    {
        qInstallMessageHandler(m_previous);
        // A thread may be inside record() right now; it holds the lock
        // until it is done with this capture.
        QMutexLocker lock(&currentMutex());
        s_current = nullptr;
    }
    StoreLogCapture(const StoreLogCapture&) = delete;
    StoreLogCapture& operator=(const StoreLogCapture&) = delete;

    // The messages of one category, in the order they were written.
    QStringList lines(const QString& category) const
    {
        QMutexLocker lock(&m_mutex);
        QStringList found;
        for (const Line& line : m_lines) {
            if (line.category == category)
                found << line.message;
        }
        return found;
    }
    // The warning and error lines of one category.
    QStringList problems(const QString& category) const
    {
        QMutexLocker lock(&m_mutex);
        QStringList found;
        for (const Line& line : m_lines) {
            if (line.category == category
                && (line.type == QtWarningMsg || line.type == QtCriticalMsg || line.type == QtFatalMsg))
                found << line.message;
        }
        return found;
    }
    bool contains(const QString& category, const QString& message) const { return lines(category).contains(message); }
    bool mentions(const QString& category, const QString& text) const
    {
        const QStringList all = lines(category);
        return std::any_of(all.begin(), all.end(), [&](const QString& line) { return line.contains(text); });
    }

private:
    struct Line {
        QtMsgType type;
        QString category;
        QString message;
    };

    static QMutex& currentMutex()
    {
        static QMutex instance;
        return instance;
    }

    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QMutexLocker current(&currentMutex());
        if (!s_current)
            return;
        QMutexLocker lock(&s_current->m_mutex);
        const QString category = QString::fromUtf8(context.category ? context.category : "");
        s_current->m_lines.append({type, category, message});
    }

    static inline StoreLogCapture* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<Line> m_lines;
};
