#pragma once

#include "ObservedQueries.h"
#include "QueryBinding.h"

#include <QSet>
#include <QWidget>

#include <optional>

class DatabaseQueue;
class QLabel;

// The one-line footer under the photo table: how many photos the roll has
// (every photo of the catalogue when no roll is given), or how many of them
// are selected, and how many rolls the catalogue holds: "24 photos, 3 rolls",
// "2 of 24 selected, 3 rolls". The counts follow the catalogue; the
// selection is what the photo table reports. While the roll's folder is
// away, the line says so after the counts ("24 photos, 3 rolls — the folder
// “Archive” is not there"), its tooltip naming the folder whole. Writes
// nothing.
class StatusBar : public QWidget
{
    Q_OBJECT

public:
    StatusBar(DatabaseQueue& queue, std::optional<qint64> rollID, QWidget* parent = nullptr);

    // The line for these counts; nouns agree with their numbers.
    static QString text(qsizetype selected, qint64 photos, qint64 rolls);

    std::optional<qint64> roll() const;
    void setRoll(std::optional<qint64> rollID);
    void setSelection(const QSet<qint64>& selection);
    // The roll's folder, when it is away; nothing when it is there.
    void setAwayFolder(const std::optional<QString>& folder);
    QString text() const;

Q_SIGNALS:
    // The shown line changed (a count arrived or the selection changed).
    void textChanged(const QString& text);

private:
    void refresh();

    QueryBinding<FilmRoll::FilmRollCount>* m_rollCount;
    QueryBinding<FilmRoll::ImageCount>* m_imageCount;
    qsizetype m_selected = 0;
    std::optional<QString> m_awayFolder;
    QLabel* m_label;
};
