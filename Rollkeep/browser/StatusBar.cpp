/*
 * Composes one line from two observed counts, the size of the selection and an optional missing
 * folder. Each input ends in refresh, which rebuilds the whole line from the current state and
 * emits textChanged only when it differs. The bindings are children of the widget and go with it.
 */
#include "StatusBar.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>

namespace {

QString counted(qint64 count, const QString& singular, const QString& plural)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? singular : plural);
}

} // namespace

StatusBar::StatusBar(DatabaseQueue& queue, std::optional<qint64> rollID, QWidget* parent)
    : QWidget(parent)
    , m_rollCount(new QueryBinding<FilmRoll::FilmRollCount>(queue, {}, this))
    , m_imageCount(new QueryBinding<FilmRoll::ImageCount>(queue, {rollID}, this))
    , m_label(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Folder names become part of the line; plain text shows characters such as < as they are.
    m_label->setTextFormat(Qt::PlainText);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    connect(m_rollCount, &QueryBindingBase::resultDelivered, this, &StatusBar::refresh);
    connect(m_imageCount, &QueryBindingBase::resultDelivered, this, &StatusBar::refresh);
    // Gives the label a line before the first result arrives. No one can be connected to
    // textChanged yet, so read the initial line through text.
    refresh();
}

QString StatusBar::text(qsizetype selected, qint64 photos, qint64 rolls)
{
    const QString first = selected > 0 ? QStringLiteral("%1 of %2 selected").arg(selected).arg(photos)
                                       : counted(photos, QStringLiteral("photo"), QStringLiteral("photos"));
    return first + QStringLiteral(", ") + counted(rolls, QStringLiteral("roll"), QStringLiteral("rolls"));
}

std::optional<qint64> StatusBar::roll() const
{
    return m_imageCount->query().filmRoll;
}

// Only the query changes here; the line follows when the binding delivers the new count.
void StatusBar::setRoll(std::optional<qint64> rollID)
{
    m_imageCount->setQuery({rollID});
}

void StatusBar::setAwayFolder(const std::optional<QString>& folder)
{
    if (m_awayFolder == folder)
        return;
    m_awayFolder = folder;
    // Set apart from the line, because /a/Archive and /b/Archive give the same line but need
    // different tooltips.
    m_label->setToolTip(folder ? QStringLiteral("The folder %1 is not there. It may be on a drive that is not "
                                                "connected; the roll keeps its photos meanwhile.")
                                     .arg(*folder)
                               : QString());
    refresh();
}

void StatusBar::setSelection(const QSet<qint64>& selection)
{
    // Only the number of photos matters, so swapping one selected photo for another changes
    // nothing.
    if (m_selected == selection.size())
        return;
    m_selected = selection.size();
    refresh();
}

QString StatusBar::text() const
{
    return m_label->text();
}

void StatusBar::refresh()
{
    QString line = text(m_selected, m_imageCount->value(), m_rollCount->value());
    if (m_awayFolder) {
        line += QStringLiteral(" \u2014 the folder \u201C%1\u201D is not there")
                    .arg(QFileInfo(QDir::cleanPath(*m_awayFolder)).fileName());
    }
    if (line == m_label->text())
        return;
    m_label->setText(line);
    Q_EMIT textChanged(line);
}
