#pragma once

#include "FilmRoll.h"

#include <QWidget>

#include <optional>

class DatabaseQueue;
class ProgressLabel;
class QLabel;
class QLineEdit;
struct AppContext;

// A roll as the library shows it: the folder symbol and the roll's name for
// a folder roll; the box symbol and a name field for a collection, which
// renames the roll when the field loses the focus after the user changed
// the text (Escape, and a name left blank, put the stored name back). While
// the roll's metadata is being written, its writer's progress takes the
// symbol's place.
class FilmRollLabel : public QWidget
{
    Q_OBJECT

public:
    FilmRollLabel(AppContext& context, FilmRoll roll, QWidget* parent = nullptr);

    const FilmRoll& roll() const { return m_roll; }
    // The name shown, or being edited.
    QString name() const;
    // The name field of a collection; none for a folder roll.
    QLineEdit* nameField() const { return m_field; }
    ProgressLabel* progressLabel() const { return m_label; }

    static QString systemImage(const FilmRoll& roll);
    // Writes the roll's name in one blocking write on the queue. A name
    // that is empty or blank is refused, since the roll would show as a bare
    // symbol; that and a failure are logged and reported as false, and the
    // stored name stays.
    static bool writeName(DatabaseQueue& queue, std::optional<qint64> rollID, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void writingChanged();
    void editingEnded();

    AppContext& m_context;
    FilmRoll m_roll;
    QLineEdit* m_field = nullptr;
    QLabel* m_title = nullptr;
    ProgressLabel* m_label;
};
