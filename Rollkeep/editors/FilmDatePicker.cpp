#include "FilmDatePicker.h"

#include "AppContext.h"
#include "DatingWrites.h"
#include "LabelledView.h"
#include "TypedDateTimeEdit.h"
#include "WheelGuard.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimeZone>

namespace {

bool pinnedWithDate(const PhotoMetadata& photo)
{
    return photo.datePinned && photo.captureDate.has_value();
}

// The locale's short date with the full year (film outlives two-digit
// years), then its short time down to the minute (some locales' short time
// has seconds).
QString displayFormat()
{
    const QLocale locale;
    QString date = locale.dateFormat(QLocale::ShortFormat);
    if (!date.contains(QStringLiteral("yyyy")))
        date.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    QString time = locale.timeFormat(QLocale::ShortFormat);
    time.remove(QRegularExpression(QStringLiteral("[:.,]?s+(\\.z+)?")));
    return date + u' ' + time.trimmed();
}

// The photos' toggle pins a date of their own, kept when the roll's dates
// move; the roll's gives the roll a date at all.
QString pinName()
{
    return FilmDatePicker::tr("Pin Capture Date");
}

// The dates the catalogue and the EXIF date form both hold: a year of four
// digits, in UTC in the catalogue and in local time in EXIF. A year below
// 1000 typed whole is no date to the field (it would be read as antiquity),
// so the range starts there; without one the field would store any earlier
// date as its own default limit, 14 September 1752.
void limitToStoredDates(QDateTimeEdit* control)
{
    const QDateTime first(QDate(1000, 1, 1), QTime(0, 0));
    const QDateTime lastLocal(QDate(9999, 12, 31), QTime(23, 59));
    const QDateTime lastUtc = QDateTime(QDate(9999, 12, 31), QTime(23, 59), QTimeZone::utc()).toLocalTime();
    control->setDateTimeRange(first, std::min(lastLocal, lastUtc));
}

} // namespace

FilmDatePicker::FilmDatePicker(AppContext& context, const FilmRollMetadata& roll, QWidget* parent)
    : FilmDatePicker(DatingWrites::rollCaptureDate(roll, context.database), roll.filmRoll.captureDate.has_value(),
        parent)
{ }

FilmDatePicker::FilmDatePicker(AppContext& context, const PhotoMetadata& photo, QWidget* parent)
    : FilmDatePicker(DatingWrites::photoCaptureDate(PhotoSelection({ photo.id }, photo), context.database),
        pinnedWithDate(photo), parent)
{
    m_toggle->setAccessibleName(pinName());
}

FilmDatePicker::FilmDatePicker(AppContext& context, const PhotoSelection& photos, QWidget* parent)
    : FilmDatePicker(DatingWrites::photoCaptureDate(photos, context.database),
        photos.first() && pinnedWithDate(*photos.first()), parent)
{
    m_toggle->setAccessibleName(pinName());
}

FilmDatePicker::FilmDatePicker(Binding<std::optional<QDateTime>> value, bool enabled, QWidget* parent)
    : QWidget(parent)
    , m_value(std::move(value))
    , m_pickerDate(m_value.get().value_or(QDateTime::currentDateTimeUtc()))
    , m_enabled(enabled)
    , m_dateWasSet(enabled)
    , m_toggle(new QCheckBox)
    , m_dateControl(new TypedDateTimeEdit)
{
    m_toggle->setAccessibleName(tr("Set Capture Date"));
    m_toggle->setChecked(m_enabled);
    m_dateControl->setAccessibleName(tr("Capture Date"));
    m_dateControl->setCalendarPopup(true);
    m_dateControl->setKeyboardTracking(false);
    m_dateControl->setDisplayFormat(displayFormat());
    limitToStoredDates(m_dateControl);
    m_dateControl->setEnabled(m_enabled);
    WheelGuard::guard(m_dateControl);
    showDate();

    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(m_toggle, 0, Qt::AlignVCenter);
    rowLayout->addWidget(m_dateControl, 1, Qt::AlignVCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new LabelledView(row, QStringLiteral("Capture Date"), Qt::AlignHCenter, false));

    m_disableLater.setSingleShot(true);
    m_disableLater.setInterval(1);
    connect(&m_disableLater, &QTimer::timeout, this, [this] { m_dateControl->setEnabled(m_enabled); });
    connect(m_toggle, &QCheckBox::clicked, this, &FilmDatePicker::toggled);
    connect(m_dateControl, &QDateTimeEdit::dateTimeChanged, this, &FilmDatePicker::dateEdited);
}

void FilmDatePicker::setRecords(AppContext& context, const FilmRollMetadata& roll)
{
    m_value = DatingWrites::rollCaptureDate(roll, context.database);
    follow(roll.filmRoll.captureDate.has_value(), roll.filmRoll.captureDate);
}

void FilmDatePicker::setRecords(AppContext& context, const PhotoSelection& photos)
{
    m_value = DatingWrites::photoCaptureDate(photos, context.database);
    if (photos.first())
        follow(pinnedWithDate(*photos.first()), photos.first()->captureDate);
}

void FilmDatePicker::follow(bool set, const std::optional<QDateTime>& date)
{
    if (set || !m_dateWasSet) {
        m_pickerDate = date.value_or(m_pickerDate);
        m_dateWasSet = set;
    }
    if (m_enabled != set) {
        m_enabled = set;
        m_toggle->setChecked(set);
        m_disableLater.start();
    }
    // Down to the minute, as the control shows it: the same date leaves the
    // control, and what is being typed in it, alone.
    const QDateTime shown = m_dateControl->dateTime();
    const QDateTime wanted = m_pickerDate.toLocalTime();
    if (shown.date() != wanted.date() || shown.time().hour() != wanted.time().hour()
        || shown.time().minute() != wanted.time().minute())
        showDate();
}

void FilmDatePicker::toggled(bool on)
{
    m_enabled = on;
    m_dateWasSet = m_dateWasSet || on;
    if (m_dateControl->hasFocus())
        m_toggle->setFocus(Qt::OtherFocusReason);
    write();
    m_disableLater.start();
}

void FilmDatePicker::dateEdited(const QDateTime& shown)
{
    // The control edits down to the minute; what it does not show (seconds
    // and milliseconds) stays as it was.
    const QDateTime local = m_pickerDate.toLocalTime();
    const QTime time(shown.time().hour(), shown.time().minute(), local.time().second(), local.time().msec());
    const QDateTime picked = QDateTime(shown.date(), time).toUTC();
    if (picked == m_pickerDate)
        return;
    m_pickerDate = picked;
    m_dateWasSet = true;
    write();
}

void FilmDatePicker::showDate()
{
    const QSignalBlocker blocker(m_dateControl);
    m_dateControl->setDateTime(m_pickerDate.toLocalTime());
}

void FilmDatePicker::write()
{
    m_value.set(m_enabled ? std::optional<QDateTime>(m_pickerDate) : std::nullopt);
}
