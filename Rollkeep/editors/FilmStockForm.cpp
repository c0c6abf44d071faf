/*
 * Edits one film stock through a binding: the controls read the current film from it and write a
 * changed copy back, so the form holds no film of its own. Those writes go through edit(), which
 * ends in refresh(); the callbacks registered with onRefresh() then bring the controls in line
 * with what the binding returns. The process list is held here and replaced through
 * setProcesses(). Picker rows are plain indexes into the lists they were filled from, so filling
 * and reading must keep the same order.
 */
#include "FilmStockForm.h"

#include "CommittingLineEdit.h"
#include "ExifNumberFormat.h"
#include "LocalizedNumberText.h"
#include "ViewSupport.h"
#include "WheelGuard.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

namespace {

constexpr int negativeID = 0;
constexpr int reversalID = 1;

QPushButton* segment(const QString& title)
{
    auto* button = new QPushButton(title);
    button->setCheckable(true);
    // Inside a dialog a push button is auto-default, and Enter pressed in a field could click it
    // and change the type.
    button->setAutoDefault(false);
    return button;
}

} // namespace

FilmStockForm::FilmStockForm(Binding<RKFilmStock> filmStock, QList<FilmProcess> processes, QWidget* parent)
    : ModelForm(parent)
    , m_filmStock(std::move(filmStock))
    , m_processes(std::move(processes))
    , m_speed(new CommittingLineEdit)
    , m_type(new QButtonGroup(this))
    , m_process(new QComboBox)
    , m_colorBalance(new QComboBox)
{
    m_manufacturer = addTextRow(QStringLiteral("Make:"), [this] { return m_filmStock.get().manufacturer; },
        [this](const QString& text) { edit([&](RKFilmStock& f) { f.manufacturer = text; }); });
    m_name = addTextRow(QStringLiteral("Name:"), [this] { return m_filmStock.get().name; },
        [this](const QString& text) { edit([&](RKFilmStock& f) { f.name = text; }); });

    m_speed->setAccessibleName(localized(QStringLiteral("Speed:")));
    form()->addRow(localized(QStringLiteral("Speed:")), m_speed);
    connect(m_speed, &CommittingLineEdit::commitRequested, this, &FilmStockForm::commitSpeed);
    onRefresh([this] {
        // Text the user has begun to change survives a refresh caused by another row.
        if (!m_speed->isEdited())
            m_speed->showText(ExifNumberFormat::isoSpeed(m_filmStock.get().speed));
    });

    // A segmented control: two exclusive buttons side by side.
    auto* type = new QWidget;
    auto* typeLayout = new QHBoxLayout(type);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    typeLayout->setSpacing(0);
    m_type->setExclusive(true);
    m_type->addButton(segment(tr("Negative")), negativeID);
    m_type->addButton(segment(tr("Reversal")), reversalID);
    typeLayout->addWidget(m_type->button(negativeID));
    typeLayout->addWidget(m_type->button(reversalID));
    typeLayout->addStretch();
    type->setAccessibleName(localized(QStringLiteral("Type:")));
    addSpacing();
    form()->addRow(localized(QStringLiteral("Type:")), type);
    // idClicked comes from user clicks only, so the setChecked() in showChoices() does not write
    // the film again.
    connect(m_type, &QButtonGroup::idClicked, this,
        [this](int id) { edit([&](RKFilmStock& f) { f.isReversal = id == reversalID; }); });

    m_process->setAccessibleName(localized(QStringLiteral("Process:")));
    WheelGuard::guard(m_process);
    form()->addRow(localized(QStringLiteral("Process:")), m_process);
    connect(m_process, &QComboBox::activated, this, [this](int row) {
        // The row counts in m_processes, which showProcesses() adds in list order. A process
        // without an id writes nothing.
        const std::optional<qint64> id = m_processes.at(row).id;
        if (id)
            edit([&](RKFilmStock& f) { f.filmProcessID = *id; });
    });

    m_colorBalance->setAccessibleName(localized(QStringLiteral("White Balance:")));
    WheelGuard::guard(m_colorBalance);
    for (RKFilmStock::ColorBalance balance : RKFilmStock::allColorBalances())
        m_colorBalance->addItem(RKFilmStock::description(balance));
    form()->addRow(localized(QStringLiteral("White Balance:")), m_colorBalance);
    connect(m_colorBalance, &QComboBox::activated, this, [this](int row) {
        edit([&](RKFilmStock& f) { f.colorBalance = RKFilmStock::allColorBalances().at(row); });
    });

    showProcesses();
    onRefresh([this] { showChoices(); });

    m_filename = addFilenameRows(QStringLiteral("A custom filename component for matching this film."),
        [this] { return m_filmStock.get().customName; },
        [this](const std::optional<QString>& text) { edit([&](RKFilmStock& f) { f.customName = text; }); },
        [this] { return m_filmStock.get().defaultFilename(); });
}

QAbstractButton* FilmStockForm::negativeButton() const
{
    return m_type->button(negativeID);
}

QAbstractButton* FilmStockForm::reversalButton() const
{
    return m_type->button(reversalID);
}

// Whole numbers only: "400" gives 400, while "12.5", "0" and "70000" give no value. The range is
// tested before the cast, so the conversion to qint64 cannot overflow.
std::optional<qint64> FilmStockForm::parseSpeed(const QString& text)
{
    const std::optional<double> number
        = ExifNumberFormat::parseCoded(LocalizedNumberText::toCodedForm(text.trimmed()));
    if (!number || *number != std::trunc(*number) || *number < 1 || *number > 65535)
        return std::nullopt;
    return qint64(*number);
}

void FilmStockForm::setProcesses(const QList<FilmProcess>& processes)
{
    // An equal list leaves the picker's rows untouched instead of clearing and refilling them.
    if (processes == m_processes)
        return;
    m_processes = processes;
    showProcesses();
}

void FilmStockForm::edit(const std::function<void(RKFilmStock&)>& change)
{
    // The film is read afresh for each edit, so a change to one property carries the current
    // values of the others along.
    RKFilmStock film = m_filmStock.get();
    change(film);
    m_filmStock.set(film);
    refresh();
}

void FilmStockForm::commitSpeed()
{
    const std::optional<qint64> speed = parseSpeed(m_speed->text());
    if (!speed) {
        // Nothing is written for text that is no valid speed; the film keeps the speed it had.
        m_speed->refuse();
        refresh();
        return;
    }
    edit([&](RKFilmStock& f) { f.speed = *speed; });
}

void FilmStockForm::showProcesses()
{
    // Clearing and refilling move the current index by themselves; listeners hear none of it, and
    // showChoices() then picks the row that belongs to the film.
    const QSignalBlocker blocker(m_process);
    m_process->clear();
    for (const FilmProcess& process : m_processes)
        m_process->addItem(process.description());
    showChoices();
}

void FilmStockForm::showChoices()
{
    const RKFilmStock film = m_filmStock.get();
    // In an exclusive group, checking one button unchecks the other; unchecking the checked one
    // directly would have no effect.
    m_type->button(film.isReversal ? reversalID : negativeID)->setChecked(true);

    const QSignalBlocker processBlocker(m_process);
    // Stays -1 when the film's process is not among those offered, which leaves the picker blank
    // rather than showing a wrong process.
    int processRow = -1;
    for (int row = 0; row < m_processes.size(); ++row) {
        if (m_processes[row].id == film.filmProcessID)
            processRow = row;
    }
    m_process->setCurrentIndex(processRow);

    const QSignalBlocker balanceBlocker(m_colorBalance);
    // A balance missing from the list gives -1, again a blank picker.
    m_colorBalance->setCurrentIndex(int(RKFilmStock::allColorBalances().indexOf(film.colorBalance)));
    m_colorBalance->setEnabled(film.filmProcessID != FilmProcess::blackWhite().id);
}
