/*
 * Shows one roll as a symbol with its name and stores the name when a collection's field was
 * edited. The constructor makes either a plain label or a field, so exactly one of m_title and
 * m_field is set. An edit runs through editingEnded to writeName, which the list model calls too,
 * so both refuse and log alike. m_roll.name keeps the last stored name, the one the field falls
 * back to.
 */
#include "FilmRollLabel.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "AppSymbols.h"
#include "BrowserLog.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "FilmRollWriter.h"
#include "ProgressLabel.h"
#include "RollkeepError.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

FilmRollLabel::FilmRollLabel(AppContext& context, FilmRoll roll, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_roll(std::move(roll))
{
    QWidget* title = nullptr;
    if (m_roll.isDirectory()) {
        m_title = new QLabel(m_roll.name);
        // Without this a name containing something like <b> would be taken for markup by QLabel
        // instead of being shown as typed.
        m_title->setTextFormat(Qt::PlainText);
        title = m_title;
    } else {
        m_field = new QLineEdit(m_roll.name);
        m_field->setPlaceholderText(QStringLiteral("Name"));
        m_field->setAccessibleName(QStringLiteral("Name"));
        m_field->setFrame(false);
        m_field->installEventFilter(this);
        connect(m_field, &QLineEdit::editingFinished, this, &FilmRollLabel::editingEnded);
        // Return can bring editingFinished twice, by itself and through the focus lost here; the
        // modified flag lets editingEnded act on the first only.
        connect(m_field, &QLineEdit::returnPressed, m_field, &QWidget::clearFocus);
        title = m_field;
    }
    m_label = new ProgressLabel(false, title, appSymbolIcon(systemImage(m_roll), palette().color(QPalette::Text)),
                                nullptr, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_label);

    connect(&m_context.activity, &ActivityManager::metadataWritingChanged, this, &FilmRollLabel::writingChanged);
    // The signal tells of changes only, so a write already running when the label is made has to
    // be picked up here.
    writingChanged();
}

QString FilmRollLabel::name() const
{
    return m_field ? m_field->text() : m_title->text();
}

QString FilmRollLabel::systemImage(const FilmRoll& roll)
{
    return roll.isDirectory() ? QStringLiteral("folder") : QStringLiteral("archivebox");
}

bool FilmRollLabel::writeName(DatabaseQueue& queue, std::optional<qint64> rollID, const QString& name)
{
    // Trimming serves the test alone: a name of three spaces is refused, while " Rome " is stored
    // with its spaces.
    if (name.trimmed().isEmpty()) {
        qCInfo(lcFilmRollLabel, "Refused a blank name for roll %lld", static_cast<long long>(rollID.value_or(-1)));
        return false;
    }
    try {
        // The lambda may hold references to the arguments because the write is over when this call
        // returns.
        queue.write([&](Database& database) {
            database.execute(QStringLiteral("UPDATE filmRoll SET name = ? WHERE id = ?"),
                             {name, rollID ? QVariant(*rollID) : QVariant()});
        });
        return true;
    } catch (const RollkeepError& error) {
        qCCritical(lcFilmRollLabel, "Failed to update film roll name with error: %s", qUtf8Printable(error.description()));
    } catch (const std::exception& error) {
        qCCritical(lcFilmRollLabel, "Failed to update film roll name with error: %s", error.what());
    }
    return false;
}

void FilmRollLabel::writingChanged()
{
    const bool writing = m_context.activity.isWriting(m_roll.id);
    // The writer is asked for only while its roll is written: each writer
    // keeps threads of its own, and a long list must not start one per row.
    if (writing)
        m_label->setProgress(m_context.activity.writer(m_roll.id).progress());
    m_label->setShowProgress(writing);
}

void FilmRollLabel::editingEnded()
{
    // Only an edit by the user is written, once, on Return or when the field
    // loses the focus.
    if (!m_field->isModified())
        return;
    // Lowered before anything else, so a second editingFinished for the same edit stops at the
    // check above even when the write fails.
    m_field->setModified(false);
    if (m_field->text() == m_roll.name)
        return;
    // m_roll.name changes only after a successful write, which is why it can restore the field
    // after a failed or refused one.
    if (writeName(m_context.database, m_roll.id, m_field->text()))
        m_roll.name = m_field->text();
    else
        m_field->setText(m_roll.name);
}

bool FilmRollLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_field->setText(m_roll.name);
        // The flag has to be down before the focus goes: losing the focus emits editingFinished,
        // and editingEnded must find no edit to write.
        m_field->setModified(false);
        m_field->clearFocus();
        // The key ends here, so Escape does not also reach the field or a parent that would act on
        // it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
