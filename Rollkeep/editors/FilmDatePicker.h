#pragma once

#include "Binding.h"
#include "FilmRollMetadata.h"
#include "PhotoMetadata.h"
#include "PhotoSelection.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QDateTimeEdit;
struct AppContext;

// "Capture Date": a toggle saying whether a date is set and a date-and-time
// control. For a roll the toggle is on while the roll has a date; for
// photos while their date is pinned (set by hand), an unpinned photo
// showing the date its roll's date advancing gave it, greyed.
//
// The picker writes by one rule: the shown date while the toggle is on, no
// date while it is off; it writes when the user turns the toggle or picks
// another date or time, never when shown. The shown date is kept in full
// (seconds included) although the control shows minutes; turning the toggle
// off and on again writes the date shown before. The host keeps one picker
// per record (roll id, photo id or first photo's id).
class FilmDatePicker : public QWidget
{
    Q_OBJECT

public:
    // The roll's date; a write sets it and dates the roll's photos again.
    FilmDatePicker(AppContext& context, const FilmRollMetadata& roll, QWidget* parent = nullptr);
    // The photo's date; a write pins it (or unpins it) and dates its roll again.
    FilmDatePicker(AppContext& context, const PhotoMetadata& photo, QWidget* parent = nullptr);
    // The first photo's date and pin; a write goes to all of them.
    FilmDatePicker(AppContext& context, const PhotoSelection& photos, QWidget* parent = nullptr);
    // Any binding: the shown date is the stored one (now when none), the
    // toggle as given.
    FilmDatePicker(Binding<std::optional<QDateTime>> value, bool enabled, QWidget* parent = nullptr);

    // The same record as stored again (the same roll, or a selection with
    // the same first photo), the writes going to it. A date set (a roll's date,
    // a pinned photo's) is taken; without one the toggle turns off and the
    // date shown stays when it was set by hand, so that turning the toggle
    // on again sets that date back, not the one the roll's advancing gave.
    void setRecords(AppContext& context, const FilmRollMetadata& roll);
    void setRecords(AppContext& context, const PhotoSelection& photos);

    QDateTime pickerDate() const { return m_pickerDate; }
    bool isToggledOn() const { return m_enabled; }
    QCheckBox* toggle() const { return m_toggle; }
    QDateTimeEdit* dateControl() const { return m_dateControl; }

private:
    void toggled(bool on);
    void dateEdited(const QDateTime& shown);
    void showDate();
    void write();
    void follow(bool set, const std::optional<QDateTime>& date);

    Binding<std::optional<QDateTime>> m_value;
    QDateTime m_pickerDate;
    bool m_enabled;
    // The date shown was set: stored as the roll's or a pinned photo's
    // date, or picked here. A derived date is not.
    bool m_dateWasSet;
    QCheckBox* m_toggle;
    QDateTimeEdit* m_dateControl;
    // Disables the control a moment after the toggle turned, once the focus
    // has left it; a new turn restarts it.
    QTimer m_disableLater;
};
