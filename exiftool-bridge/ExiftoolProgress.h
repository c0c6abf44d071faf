#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

// How far a batch command has come: the images done of all images and the
// image exiftool is working on. Safe to change on one thread while another
// reads it; `changed` reaches receivers on other threads as a queued signal.
class ExiftoolProgress : public QObject {
    Q_OBJECT

public:
    explicit ExiftoolProgress(QObject* parent = nullptr);

    qint64 totalUnitCount() const;
    qint64 completedUnitCount() const;
    // The plain path of the current image; empty before the first.
    QString file() const;
    // completed / total, 0 when the total is 0.
    double fractionCompleted() const;
    // False while exiftool has given no answer for a while (see
    // AsyncExiftool::setAnswerBounds); true otherwise.
    bool isAnswering() const;

    void setTotalUnitCount(qint64 total);
    void setCompletedUnitCount(qint64 completed);
    void setFile(const QString& file);
    // Completed count and file together, as one change.
    void advance(qint64 completed, const QString& file);
    void setAnswering(bool answering);

Q_SIGNALS:
    void changed();

private:
    mutable QMutex m_mutex;
    qint64 m_total = 0;
    qint64 m_completed = 0;
    QString m_file;
    bool m_answering = true;
};
