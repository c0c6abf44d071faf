/*
 * Drives the two dating editors the way a user does, with keys, clicks and chosen rows, and checks
 * what they store. The TimeIntervalPicker tests mostly use a RecordedBinding, so that the exact
 * list of writes can be compared; the FilmDatePicker tests either do the same with local lambdas
 * or work on records in a test catalogue. Catalogue writes made through the widgets finish later
 * on the database queue, which is why those results are polled with the QTRY macros. Tests of
 * typed dates set the default locale before building the widget and reset it on leaving.
 */
#include "CommittingLineEdit.h"
#include "DatingWrites.h"
#include "EditorTestCase.h"
#include "FilmDatePicker.h"
#include "TableRecord.h"
#include "TimeIntervalPicker.h"
#include "TypedDateTimeEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

// Lets an optional number travel through QTest's data table, as a column and in QFETCH.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

void typeAndReturn(QLineEdit* field, const QString& text)
{
    // The old text is removed by its own key press, so that an empty text works too: the field is
    // then emptied and committed. Return is what makes the field commit.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    if (!text.isEmpty())
        QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

void choose(QComboBox* picker, int row)
{
    picker->setCurrentIndex(row);
    // setCurrentIndex() alone does not emit activated(), the signal the picker listens to, so the
    // user's choice is completed by hand.
    Q_EMIT picker->activated(row);
}

// A binding that records every value written through it.
struct RecordedBinding
{
    std::optional<double> stored;
    QList<std::optional<double>> writes;

    explicit RecordedBinding(std::optional<double> initial)
        : stored(initial)
    { }

    // Both functions hold a pointer to this object, which therefore has to outlive every picker
    // built on the binding and must not be moved meanwhile. A write changes the stored value and
    // adds to the list, so a picker built later on the same object starts from the value last
    // written.
    Binding<std::optional<double>> binding()
    {
        return { [this] { return stored; },
            [this](const std::optional<double>& value) {
                stored = value;
                writes << value;
            } };
    }
};

QDateTime utc(const char* text)
{
    // The trailing Z in the text marks it as UTC, so the result does not depend on the time zone
    // of the machine running the tests.
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

} // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows for the slot of the
// same name. The records and the context come from EditorTestCase. A failing check returns from
// its slot at once, so whatever must be undone afterwards has to hang on a destructor or scope
// guard.
class DatePickerTests : public EditorTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void initialUnitAndNumber_data()
    {
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::addColumn<int>("interval");
        QTest::addColumn<double>("number");
        // No stored value is shown as the number 0 in hours, not as an empty field. The rows
        // around it test both sides of each limit: 59 s is still seconds and 60 s is 1 minute,
        // 3599 s is 59.98 minutes and 3600 s is 1 hour.
        QTest::newRow("none") << std::optional<double>() << int(TimeIntervalPicker::Interval::hours) << 0.0;
        QTest::newRow("59 s") << std::optional(59.0) << int(TimeIntervalPicker::Interval::seconds) << 59.0;
        QTest::newRow("60 s") << std::optional(60.0) << int(TimeIntervalPicker::Interval::minutes) << 1.0;
        QTest::newRow("3599 s") << std::optional(3599.0) << int(TimeIntervalPicker::Interval::minutes) << 3599.0 / 60;
        QTest::newRow("an hour") << std::optional(3600.0) << int(TimeIntervalPicker::Interval::hours) << 1.0;
        QTest::newRow("a day less a second")
            << std::optional(86399.0) << int(TimeIntervalPicker::Interval::hours) << 86399.0 / 3600;
        QTest::newRow("a day") << std::optional(86400.0) << int(TimeIntervalPicker::Interval::days) << 1.0;
        // A negative value lies in none of the smaller ranges and ends up in days, here as about
        // -0.0007. The sign is kept and nothing is cut to zero.
        QTest::newRow("negative") << std::optional(-60.0) << int(TimeIntervalPicker::Interval::days) << -60.0 / 86400;
        QTest::newRow("90 s") << std::optional(90.0) << int(TimeIntervalPicker::Interval::minutes) << 1.5;
    }

    // The unit is chosen from the stored seconds and the number is not
    // rounded; showing the picker writes nothing.
    void initialUnitAndNumber()
    {
        QFETCH(std::optional<double>, seconds);
        QFETCH(int, interval);
        QFETCH(double, number);
        RecordedBinding stored(seconds);
        TimeIntervalPicker picker(stored.binding());
        // The enum is compared as the int its column holds. The number must be there in every row,
        // even for the absent value, because the picker starts from 0 in that case.
        QCOMPARE(int(picker.interval()), interval);
        QVERIFY(picker.value().has_value());
        QCOMPARE(*picker.value(), number);
        QVERIFY(stored.writes.isEmpty());
    }

    void unitTextsAreSingularOnlyForOne()
    {
        // 3600 s is 1 hour, so the texts start in the singular. Rows other than the chosen one are
        // checked as well, since every unit text follows the number and not only the selected one:
        // 1.5 makes them all plural, and "1.0" is read as exactly 1.
        RecordedBinding stored(3600.0);
        TimeIntervalPicker picker(stored.binding());
        QCOMPARE(picker.unitPicker()->itemText(2), QStringLiteral("Hour"));
        QCOMPARE(picker.unitPicker()->currentText(), QStringLiteral("Hour"));
        typeAndReturn(picker.textField(), QStringLiteral("1.5"));
        QCOMPARE(picker.unitPicker()->itemText(0), QStringLiteral("Seconds"));
        QCOMPARE(picker.unitPicker()->itemText(3), QStringLiteral("Days"));
        typeAndReturn(picker.textField(), QStringLiteral("1.0"));
        QCOMPARE(picker.unitPicker()->itemText(1), QStringLiteral("Minute"));
        typeAndReturn(picker.textField(), QString());
        QCOMPARE(picker.unitPicker()->itemText(1), QStringLiteral("Minutes"));
        // An emptied field has two effects: the units turn plural, as there is no number equal to
        // 1, and the binding is given no value rather than 0 s.
        QCOMPARE(stored.writes.last(), std::nullopt);
    }

    void stepsAndUnitsWrite()
    {
        // The whole sequence runs on one picker, so each step starts from the number and unit the
        // step before left behind.
        RecordedBinding stored(std::nullopt);
        TimeIntervalPicker picker(stored.binding());
        QCOMPARE(picker.textField()->text(), QStringLiteral("0"));
        QCOMPARE(picker.unitPicker()->currentText(), QStringLiteral("Hours"));

        // Switching the unit of an absent advance stores 0 s.
        choose(picker.unitPicker(), 1);
        QCOMPARE(stored.writes, QList<std::optional<double>>({ 0.0 }));
        // With minutes chosen, one step down from 0 is -1, written as -60 s: the stepper has no
        // lower limit. Three steps up then pass 0 and 1 and stop at 2, which is 120 s.
        picker.decrementButton()->click();
        QCOMPARE(stored.writes.last(), std::optional(-60.0));
        picker.incrementButton()->click();
        picker.incrementButton()->click();
        picker.incrementButton()->click();
        QCOMPARE(stored.writes.last(), std::optional(120.0));
        QCOMPARE(picker.textField()->text(), QStringLiteral("2"));
        // The number stays, the seconds follow the unit.
        choose(picker.unitPicker(), 2);
        QCOMPARE(stored.writes.last(), std::optional(7200.0));
        // The arrow keys step as the buttons do.
        QTest::keyClick(picker.textField(), Qt::Key_Up);
        // One step up from 2 hours gives 3 hours, or 10800 s. The key is sent to the text field,
        // where the picker's event filter takes it.
        QCOMPARE(stored.writes.last(), std::optional(3.0 * 3600));

        typeAndReturn(picker.textField(), QString());
        QCOMPARE(stored.writes.last(), std::nullopt);
        // With no number there is nothing to count down from, so the list of writes must not grow.
        // A step up from the same state starts at 1, in the unit still chosen: 1 hour, 3600 s.
        const qsizetype before = stored.writes.size();
        picker.decrementButton()->click();
        QCOMPARE(stored.writes.size(), before);
        picker.incrementButton()->click();
        QCOMPARE(stored.writes.last(), std::optional(3600.0));
    }

    // The stepper's buttons, which take no focus, and the arrow keys step
    // from a number being typed, in one write; a number typed back to the
    // one shown is the shown one, unrounded.
    void steppingStartsFromTheTypedNumber_data()
    {
        QTest::addColumn<bool>("button");
        QTest::newRow("stepper button") << true;
        QTest::newRow("arrow key") << false;
    }

    void steppingStartsFromTheTypedNumber()
    {
        QFETCH(bool, button);
        // 4800 s is one and a third hours, a number the field can only show rounded. That makes a
        // difference between the number shown and the number kept, which the second half of the
        // test needs.
        RecordedBinding stored(3600.0 * 4 / 3);
        TimeIntervalPicker picker(stored.binding());
        picker.show();
        // The window has to be on screen before the mouse clicks and the focus check further down
        // mean anything.
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        CommittingLineEdit* number = picker.textField();
        number->setFocus();
        const QString shown = number->text();
        QVERIFY(shown.startsWith(QStringLiteral("1.33")));
        const auto stepUp = [&] {
            if (button)
                QTest::mouseClick(picker.incrementButton(), Qt::LeftButton);
            else
                QTest::keyClick(number, Qt::Key_Up);
        };

        // The 5 is typed but not committed when the step comes. The expected list has one entry, 6
        // hours or 21600 s; a commit of the typed number before the step would show up as an extra
        // entry of 5 hours.
        number->selectAll();
        QTest::keyClicks(number, QStringLiteral("5"));
        stepUp();
        QCOMPARE(stored.writes, QList<std::optional<double>>({ 6.0 * 3600 }));
        QCOMPARE(number->text(), QStringLiteral("6"));
        // The click on the stepper must leave the focus in the text field. Losing it in the middle
        // of typing could commit the number by itself.
        QVERIFY(number->hasFocus());

        stored.writes.clear();
        // The first picker has overwritten the stored value, so the fraction is put back before a
        // second picker reads it in its constructor.
        stored.stored = 3600.0 * 4 / 3;
        TimeIntervalPicker again(stored.binding());
        again.textField()->selectAll();
        // Typing the shown digits again marks the field as edited without giving a new number, so
        // Return writes nothing. Had the rounded digits replaced the kept number, the next step
        // would start from them; instead it gives exactly one more than four thirds, 7/3 hours or
        // 8400 s.
        QTest::keyClicks(again.textField(), again.textField()->text());
        QTest::keyClick(again.textField(), Qt::Key_Return);
        QVERIFY(stored.writes.isEmpty());
        QTest::mouseClick(again.incrementButton(), Qt::LeftButton);
        QCOMPARE(stored.writes.size(), 1);
        QCOMPARE(*stored.writes.first(), 3600.0 * 7 / 3);
    }

    void typedNumbersKeepTheirUnit()
    {
        RecordedBinding stored(std::nullopt);
        TimeIntervalPicker picker(stored.binding());
        // Seconds are chosen first, which itself writes 0 s. The 90 typed next stays 90 seconds;
        // the picker does not change over to 1.5 minutes, since the unit is picked from the stored
        // value only when a picker is built.
        choose(picker.unitPicker(), 0);
        typeAndReturn(picker.textField(), QStringLiteral("90"));
        QCOMPARE(stored.writes.last(), std::optional(90.0));
        QCOMPARE(picker.unitPicker()->currentText(), QStringLiteral("Seconds"));
        // A new binding for the same roll keeps the number and the unit.
        picker.setDateAdvance(stored.binding());
        QCOMPARE(picker.textField()->text(), QStringLiteral("90"));

        const qsizetype before = stored.writes.size();
        // The refused word gives way to the number shown before. The second Return then finds
        // nothing new to commit, so neither key press adds a write.
        typeAndReturn(picker.textField(), QStringLiteral("ninety"));
        QCOMPARE(picker.textField()->text(), QStringLiteral("90"));
        QTest::keyClick(picker.textField(), Qt::Key_Return);
        QCOMPARE(stored.writes.size(), before);

        // A new picker on the same stored 90 s does choose afresh: 90 lies between 60 and 3600, so
        // it shows 1.5 minutes.
        TimeIntervalPicker again(stored.binding());
        QCOMPARE(again.textField()->text(), QStringLiteral("1.5"));
        QCOMPARE(again.unitPicker()->currentText(), QStringLiteral("Minutes"));
    }

    void germanDecimalComma()
    {
        // The locale is set before the picker is built, because the constructor already formats
        // the number. The same locale is then used for reading: "2,5" minutes is 150 s, not 25
        // minutes.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        RecordedBinding stored(90.0);
        TimeIntervalPicker picker(stored.binding());
        QCOMPARE(picker.textField()->text(), QStringLiteral("1,5"));
        typeAndReturn(picker.textField(), QStringLiteral("2,5"));
        QCOMPARE(stored.writes.last(), std::optional(150.0));
    }

    // A step on a roll of a thousand scans hands the re-dating to the
    // database queue's worker: the stepper returns at once, even while the
    // queue is busy, and the roll is dated when the queue comes to it.
    void steppingNeverWaitsForTheCatalogue()
    {
        const qint64 rollID = m_records->addRoll();
        QStringList names;
        for (int index = 0; index < 1000; ++index)
            names << QStringLiteral("frame_%1").arg(index, 4, 10, QLatin1Char('0'));
        // The order of the ids matters below: the last photo is taken to be 999 steps after the
        // first one.
        const QList<qint64> photoIDs = m_records->addPhotos(rollID, names);
        m_records->updateRoll(rollID, [](FilmRoll& roll) {
            roll.captureDate = utc("2024-05-01T10:00:00Z");
            roll.dateAdvance = 60;
        });
        const FilmRollMetadata roll = m_records->rollMetadata(rollID);
        // The advance of 60 s read from the roll shows as 1 minute, so the two clicks further down
        // go to 2 and then to 3 minutes.
        TimeIntervalPicker picker(DatingWrites::rollDateAdvance(roll, m_records->queue()));

        // The first semaphore proves that the blocking job is already running before the clicks
        // are timed; without it the steps might get in ahead of the job and prove nothing. The
        // second one holds the job until the clicks are done, for 10 s at the longest, so that a
        // picker that does wait ends up failing the test rather than hanging it.
        QSemaphore started;
        QSemaphore release;
        QFuture<void> busy = m_records->queue().readAsync([&](Database&) {
            started.release();
            release.tryAcquire(1, 10000);
        });
        QVERIFY(started.tryAcquire(1, 10000));
        QElapsedTimer clock;
        clock.start();
        picker.incrementButton()->click();
        picker.incrementButton()->click();
        const qint64 elapsed = clock.elapsed();
        release.release();
        // The job is let go only after both clicks, so a stepper that waited for the queue would
        // take the full 10 s. A limit of 2 s lies far from both outcomes and leaves room for a
        // slow machine. The release comes before the check, so that a failure here does not leave
        // the worker blocked.
        QVERIFY2(elapsed < 2000, qPrintable(QStringLiteral("the stepper waited %1 ms").arg(elapsed)));
        busy.waitForFinished();

        // Only the last of the two steps counts in the end: 3 minutes is 180 s. The last photo
        // then lies 999 times 180 s, or 179820 s, after the roll's date, which shows that the
        // dating has run through the whole roll.
        QTRY_COMPARE_WITH_TIMEOUT(m_records->roll(rollID).dateAdvance, std::optional(180.0), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_records->photo(photoIDs.last()).captureDate, std::optional(utc("2024-05-01T10:00:00Z").addSecs(999 * 180)),
            10000);
    }

    void rollToggleSetsAndClearsTheDate()
    {
        const qint64 rollID = m_records->addRoll();
        const QList<qint64> photoIDs = m_records->addPhotos(rollID, { QStringLiteral("a"), QStringLiteral("b") });
        // The roll gets an advance but no date, so the picker starts switched off and still has to
        // offer some date: one no earlier than now.
        m_records->updateRoll(rollID, [](FilmRoll& roll) { roll.dateAdvance = 60; });
        const QDateTime before = QDateTime::currentDateTimeUtc();
        FilmDatePicker picker(context(), m_records->rollMetadata(rollID));
        QVERIFY(!picker.isToggledOn());
        QVERIFY(!picker.dateControl()->isEnabled());
        const QDateTime shown = picker.pickerDate();
        // A second of slack, so that a shown date without the fraction of a second that the
        // earlier reading has still passes.
        QVERIFY(shown >= before.addSecs(-1));

        // The date offered while the picker was off is the one stored, not a new reading of the
        // clock. The second photo follows one advance later, at 60 s. The control is enabled only
        // after the toggle is on, which is polled like the stored values.
        picker.toggle()->click();
        QTRY_COMPARE(m_records->roll(rollID).captureDate, std::optional(shown));
        QTRY_COMPARE(m_records->photo(photoIDs[1]).captureDate, std::optional(shown.addSecs(60)));
        QTRY_VERIFY(picker.dateControl()->isEnabled());

        // Switching off clears the roll's date and with it the dates of its photos, which were
        // derived from it.
        picker.toggle()->click();
        QTRY_COMPARE(m_records->roll(rollID).captureDate, std::nullopt);
        QTRY_COMPARE(m_records->photo(photoIDs[1]).captureDate, std::nullopt);
        QTRY_VERIFY(!picker.dateControl()->isEnabled());

        // On again: the date shown before, seconds and all.
        picker.toggle()->click();
        QTRY_COMPARE(m_records->roll(rollID).captureDate, std::optional(shown));
    }

    // An unpinned photo shows its derived date, greyed; turning the toggle
    // on pins exactly that date, and the roll's other photos follow it.
    void photoToggleOnPinsTheShownDate()
    {
        const qint64 rollID = m_records->addRoll();
        const QList<qint64> photoIDs
            = m_records->addPhotos(rollID, { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
        m_records->updateRoll(rollID, [](FilmRoll& roll) {
            roll.captureDate = utc("2024-05-01T10:00:00Z");
            roll.dateAdvance = 60;
        });
        // The roll is read back first, so that it carries the new date and advance when it dates
        // its photos. The picker's metadata is fetched only after that write, as it has to hold
        // the derived date: one advance after 10:00, so 10:01.
        const FilmRoll stored = m_records->roll(rollID);
        m_records->queue().write([&](Database& db) { stored.advanceDates(db); });
        const PhotoMetadata second = m_records->photoMetadata(photoIDs[1]);
        QCOMPARE(second.captureDate, std::optional(utc("2024-05-01T10:01:00Z")));

        FilmDatePicker picker(context(), second);
        QVERIFY(!picker.isToggledOn());
        QVERIFY(!picker.dateControl()->isEnabled());
        QCOMPARE(picker.pickerDate(), utc("2024-05-01T10:01:00Z"));

        // A new time pinned: the next photo is dated from it.
        picker.toggle()->click();
        // Both the control and the stored pin are waited for before the time is changed, so that
        // the change meets a photo already pinned.
        QTRY_VERIFY(picker.dateControl()->isEnabled());
        QTRY_VERIFY(m_records->photo(photoIDs[1]).datePinned);
        // The control works in local time and the catalogue is compared in UTC, hence the
        // conversion. The new time moves the photo to 12:30 and the one after it to 12:31; the
        // photo before it keeps 10:00, because dates are carried forward from a pin and not
        // backward.
        picker.dateControl()->setDateTime(utc("2024-05-01T12:30:00Z").toLocalTime());
        QTRY_COMPARE(m_records->photo(photoIDs[1]).captureDate, std::optional(utc("2024-05-01T12:30:00Z")));
        QTRY_COMPARE(m_records->photo(photoIDs[2]).captureDate, std::optional(utc("2024-05-01T12:31:00Z")));
        QCOMPARE(m_records->photo(photoIDs[0]).captureDate, std::optional(utc("2024-05-01T10:00:00Z")));

        // Off: unpinned, the photo is dated from its roll again.
        picker.toggle()->click();
        QTRY_VERIFY(!m_records->photo(photoIDs[1]).datePinned);
        QTRY_COMPARE(m_records->photo(photoIDs[1]).captureDate, std::optional(utc("2024-05-01T10:01:00Z")));
        // The catalogue is back at 10:01, but the picker keeps the date it showed last, so the two
        // differ here on purpose.
        QCOMPARE(picker.pickerDate(), utc("2024-05-01T12:30:00Z"));
    }

    // The control shows minutes; the date kept and written has its seconds.
    void secondsSurviveAMinuteEdit()
    {
        const qint64 rollID = m_records->addRoll();
        m_records->updateRoll(rollID, [](FilmRoll& roll) { roll.captureDate = utc("2024-05-01T10:00:42Z"); });
        FilmDatePicker picker(context(), m_records->rollMetadata(rollID));
        QVERIFY(picker.isToggledOn());
        QVERIFY(!picker.dateControl()->displayFormat().contains(u's'));
        // The time set has zero seconds, as the control can show none. The 42 seconds of the
        // stored date are added back, so 10:05 is stored as 10:05:42 and not as 10:05:00.
        picker.dateControl()->setDateTime(utc("2024-05-01T10:05:00Z").toLocalTime());
        QTRY_COMPARE(m_records->roll(rollID).captureDate, std::optional(utc("2024-05-01T10:05:42Z")));
    }

    // Several photos: the first photo's state is shown; the first change
    // pins (or unpins) them all with one date.
    void severalPhotos()
    {
        const qint64 rollID = m_records->addRoll();
        const QList<qint64> photoIDs
            = m_records->addPhotos(rollID, { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
        // Only the first photo is pinned, and the picker is given the first two. The mixed
        // selection shows that the state comes from the first photo; the third stays outside to
        // catch a write that reaches too far.
        m_records->updatePhoto(photoIDs[0], [](FilmPhoto& photo) {
            photo.captureDate = utc("2020-01-01T08:00:00Z");
            photo.datePinned = true;
        });
        FilmDatePicker picker(context(), m_records->photoMetadata(photoIDs.mid(0, 2)));
        QVERIFY(picker.isToggledOn());
        QCOMPARE(picker.pickerDate(), utc("2020-01-01T08:00:00Z"));
        // The spy is set up before the click, so that a change reported early is not missed. The
        // wait also lets the event loop run, which signals from another thread need in order to
        // arrive.
        QSignalSpy writes(&m_records->queue(), &DatabaseQueue::databaseChanged);
        picker.toggle()->click();
        QVERIFY(writes.wait(5000));
        QTRY_COMPARE(m_records->photo(photoIDs[0]).datePinned, false);
        // The second photo is read without polling once the first one has changed, so both have to
        // change in the same write.
        QCOMPARE(m_records->photo(photoIDs[1]).datePinned, false);
        picker.toggle()->click();
        // Switching on again gives both photos the date shown, that of the first photo, although
        // the second had no date of its own at the start.
        QTRY_COMPARE(m_records->photo(photoIDs[1]).captureDate, std::optional(utc("2020-01-01T08:00:00Z")));
        QCOMPARE(m_records->photo(photoIDs[0]).datePinned, true);
        QCOMPARE(m_records->photo(photoIDs[1]).datePinned, true);
        QCOMPARE(m_records->photo(photoIDs[2]).datePinned, false);

        // An empty selection has no first photo to take a state from: the picker must still be
        // built, switched off and with its control disabled.
        FilmDatePicker nothing(context(), QList<PhotoMetadata>());
        QVERIFY(!nothing.isToggledOn());
        QVERIFY(!nothing.dateControl()->isEnabled());
    }

    // Photos of two dated rolls selected together: a date pins both, and
    // each roll, as the catalogue holds it, steps its other photos from it.
    void severalPhotosOfTwoRollsDateBothRolls()
    {
        QList<qint64> selected;
        QList<qint64> lastFrames;
        // Two rolls a month apart, each with frames at 10:00, 10:01 and 10:02. The middle frame of
        // each is selected, so that each roll has one photo after the pin whose date shows whether
        // it was stepped on.
        for (const char* start : { "2024-05-01T10:00:00Z", "2024-06-01T10:00:00Z" }) {
            const qint64 rollID = m_records->addRoll();
            const QList<qint64> photoIDs = m_records->addPhotos(
                rollID, { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
            m_records->updateRoll(rollID, [&](FilmRoll& roll) {
                roll.captureDate = utc(start);
                roll.dateAdvance = 60;
            });
            const FilmRoll stored = m_records->roll(rollID);
            m_records->queue().write([&](Database& db) { stored.advanceDates(db); });
            selected << photoIDs[1];
            lastFrames << photoIDs[2];
        }
        FilmDatePicker picker(context(), m_records->photoMetadata(selected));
        // The date offered is that of the first photo selected, from the May roll.
        QCOMPARE(picker.pickerDate(), utc("2024-05-01T10:01:00Z"));
        picker.toggle()->click();
        // Both last frames end at 10:02 on the first of May: one advance of 60 s after the common
        // pin at 10:01. For the June roll this is a move of a month, which shows that its own
        // frames were dated again from the new pin.
        for (qint64 id : lastFrames)
            QTRY_COMPARE(m_records->photo(id).captureDate, std::optional(utc("2024-05-01T10:02:00Z")));
        for (qint64 id : selected)
            QVERIFY(m_records->photo(id).datePinned);
    }

    // A date typed whole over the field, in the form the field shows, is the
    // date stored; a text that is no date is refused where the user sees it
    // and the old date stays. Each row in the locale whose form it uses.
    void aDateTypedWholeIsTheDateStored_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("expected");
        // An invalid date stands for a text that must be refused; the test slot branches on its
        // validity.
        const QDateTime refused;
        // The expected dates are built in local time, as that is what the user types and the
        // control shows.
        const auto local = [](int year, int month, int day, int hour, int minute) {
            return QDateTime(QDate(year, month, day), QTime(hour, minute));
        };
        QTest::newRow("en_US, as shown") << "en_US" << "3/27/2026 10:00 AM" << local(2026, 3, 27, 10, 0);
        QTest::newRow("en_US, afternoon, lower case") << "en_US" << "12/5/2025 4:35 pm" << local(2025, 12, 5, 16, 35);
        // A text that breaks off inside the AM/PM mark is refused and not completed by a guess;
        // the next row asks the same for a year without its century.
        QTest::newRow("en_US, cut short") << "en_US" << "3/27/2026 10:00 A" << refused;
        QTest::newRow("en_US, a two-digit year") << "en_US" << "3/27/26 10:00 AM" << refused;
        QTest::newRow("en_GB, as shown") << "en_GB" << "28/02/2024 10:00" << local(2024, 2, 28, 10, 0);
        // Leading zeros may be left out even where the shown form has them, here in the month and
        // further down in the German day, month and hour. A day that does not exist, such as 31
        // February, is refused and not moved to the nearest one.
        QTest::newRow("en_GB, one-digit month") << "en_GB" << "28/2/2024 20:24" << local(2024, 2, 28, 20, 24);
        QTest::newRow("en_GB, no such day") << "en_GB" << "31/02/2024 10:00" << refused;
        QTest::newRow("en_GB, words") << "en_GB" << "tomorrow" << refused;
        QTest::newRow("de_DE, as shown") << "de_DE" << "01.11.1999 07:05" << local(1999, 11, 1, 7, 5);
        QTest::newRow("de_DE, short numbers") << "de_DE" << "1.6.2001 9:30" << local(2001, 6, 1, 9, 30);
        QTest::newRow("de_DE, the US form") << "de_DE" << "3/27/2026 10:00" << refused;
    }

    void aDateTypedWholeIsTheDateStored()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QDateTime, expected);
        QLocale::setDefault(QLocale(locale));
        // Runs on every way out of the slot, also when a check fails and returns early, so the
        // locale does not leak into the tests that follow.
        auto resetLocale = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });

        // The 42 seconds are there to be kept: the field shows minutes only, and the check further
        // down expects them in the stored date.
        const QDateTime before = utc("2020-07-14T09:15:42Z");
        std::optional<QDateTime> stored = before;
        QList<std::optional<QDateTime>> writes;
        Binding<std::optional<QDateTime>> binding([&] { return stored; },
            [&](const std::optional<QDateTime>& value) {
                stored = value;
                writes << value;
            });
        // Declared after the values that the binding refers to, so the window and the picker in it
        // are destroyed before them.
        QWidget window;
        auto* picker = new FilmDatePicker(binding, true, &window);
        auto* elsewhere = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(picker);
        layout->addWidget(elsewhere);
        window.show();
        // Keyboard focus is only given to an active window, and both the typing and the leaving of
        // the field depend on it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* control = qobject_cast<TypedDateTimeEdit*>(picker->dateControl());
        QVERIFY(control);
        QSignalSpy refusals(control, &TypedDateTimeEdit::textRefused);
        const QString shownBefore = control->text();

        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(control->hasFocus());
        // Selecting everything first is what turns the typing into a whole new text. The text must
        // then stand exactly as typed until Return, with no section corrected or filled in on the
        // way.
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(control, typed);
        QCOMPARE(control->text(), typed);
        QTest::keyClick(control, Qt::Key_Return);

        if (expected.isValid()) {
            // The minutes typed; the seconds the date had, which the field
            // does not show, stay.
            const QDateTime meant = expected.addSecs(42).toUTC();
            // Comparing the whole list checks the number of writes as well as the value: one
            // Return, one write.
            QCOMPARE(writes, (QList<std::optional<QDateTime>> { meant }));
            QCOMPARE(control->dateTime(), expected);
            QVERIFY(refusals.isEmpty());
        } else {
            // A refusal must leave no trace in the binding, bring back the text shown before and
            // be reported once. The tooltip has to quote the refused text, so the user can see
            // which input was meant.
            QVERIFY(writes.isEmpty());
            QCOMPARE(stored, std::optional(before));
            QCOMPARE(control->text(), shownBefore);
            QCOMPARE(refusals.size(), 1);
            QVERIFY2(control->toolTip().contains(typed.simplified()), qPrintable(control->toolTip()));
        }
        // Leaving the field afterwards writes nothing more.
        const qsizetype written = writes.size();
        // Moving the focus away ends the editing a second time. The count must stay the same for
        // an accepted text, already written, and for a refused one, already taken back.
        elsewhere->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!control->hasFocus());
        QCOMPARE(writes.size(), written);
    }

    // A whole date typed as a keyboard types it: each key through the
    // window to the focused field, Shift held for capitals and shifted
    // signs, and lone modifiers and a dead key between the characters, as
    // a hand resting on them sends. No key reaches the field twice, and the
    // date typed is the date stored.
    void aDateTypedOnTheKeyboardIsTheDateStored_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("expected");
        QTest::addColumn<bool>("byInputMethod");
        const QDateTime may1947(QDate(1947, 5, 20), QTime(12, 0));
        const QDateTime march2026(QDate(2026, 3, 14), QTime(10, 0));
        const QDateTime evening(QDate(2025, 12, 5), QTime(16, 35));
        // Every date is typed in both ways, which makes twelve rows. An empty format leaves the
        // control with the form of its locale; the others set a month name, so that letters,
        // capitals and, in German, a translated name are typed too.
        for (const bool byInputMethod : { false, true }) {
            const char* how = byInputMethod ? ", by an input method" : ", by keys";
            QTest::addRow("en_US, month name%s", how)
                << "en_US" << "d MMM yyyy HH:mm" << "20 May 1947 12:00" << may1947 << byInputMethod;
            QTest::addRow("en_GB, month name%s", how)
                << "en_GB" << "d MMM yyyy HH:mm" << "20 May 1947 12:00" << may1947 << byInputMethod;
            QTest::addRow("en_GB, as shown%s", how)
                << "en_GB" << QString() << "14/03/2026 10:00" << march2026 << byInputMethod;
            QTest::addRow("en_US, PM%s", how)
                << "en_US" << QString() << "12/5/2025 4:35 PM" << evening << byInputMethod;
            QTest::addRow("de_DE, as shown%s", how)
                << "de_DE" << QString() << "14.03.2026 10:00" << march2026 << byInputMethod;
            QTest::addRow("de_DE, month name%s", how)
                << "de_DE" << "d. MMMM yyyy HH:mm" << "20. Mai 1947 12:00" << may1947 << byInputMethod;
        }
    }

    void aDateTypedOnTheKeyboardIsTheDateStored()
    {
        QFETCH(QString, locale);
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QDateTime, expected);
        QFETCH(bool, byInputMethod);
        QLocale::setDefault(QLocale(locale));
        auto resetLocale = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });

        // The old date has no seconds, so the expected dates can be compared as they are, with
        // nothing to carry over.
        std::optional<QDateTime> stored = utc("2020-07-14T09:15:00Z");
        QList<std::optional<QDateTime>> writes;
        Binding<std::optional<QDateTime>> binding([&] { return stored; },
            [&](const std::optional<QDateTime>& value) {
                stored = value;
                writes << value;
            });
        QWidget window;
        auto* picker = new FilmDatePicker(binding, true, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(picker);
        auto* control = qobject_cast<TypedDateTimeEdit*>(picker->dateControl());
        QVERIFY(control);
        if (!format.isEmpty())
            control->setDisplayFormat(format);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        control->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), control);
        // Keys go to the window and not to the control, so that they take the normal way through
        // the application to the focused widget. A key handled at two stations on that way would
        // show up here, but not when sent to the control directly.
        QWindow* keyboard = window.windowHandle();

        QTest::keyClick(keyboard, Qt::Key_A, Qt::ControlModifier);
        if (byInputMethod) {
            // The first event holds three characters that are still being composed, the second
            // commits the full text. The commit has to replace the composed part: "20 " must not
            // stand in front of "20 May 1947 12:00".
            QInputMethodEvent composing(typed.left(3), {});
                        QApplication::sendEvent(QGuiApplication::focusObject(), &composing);
            QInputMethodEvent committed;
            committed.setCommitString(typed);
            QApplication::sendEvent(QGuiApplication::focusObject(), &committed);
        } else {
            // One of these six keys is pressed and released alone before each character, in turn
            // and starting again after the sixth. They carry no text, so they must neither add a
            // character nor end the typing of a whole date.
            const Qt::Key resting[] = { Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_AltGr,
                Qt::Key_Dead_Acute };
            int next = 0;
            for (const QChar character : typed) {
                const Qt::Key lone = resting[next++ % std::size(resting)];
                QTest::sendKeyEvent(QTest::Press, keyboard, lone, QString(), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, keyboard, lone, QString(), Qt::NoModifier);
                // Capitals, the colon and the slash are typed with Shift held in every locale; the
                // full stop, digits, spaces and small letters are typed without it.
                const bool shifted = character.isUpper() || QStringLiteral(":/").contains(character);
                if (shifted)
                    QTest::keyPress(keyboard, Qt::Key_Shift);
                const Qt::KeyboardModifiers held = shifted ? Qt::ShiftModifier : Qt::NoModifier;
                QTest::keyClick(keyboard, character.toLatin1(), held);
                if (shifted)
                    QTest::keyRelease(keyboard, Qt::Key_Shift, Qt::ShiftModifier);
            }
        }
        // The typing must have survived all the lone keys, and the text must match character for
        // character: a key delivered twice would double its character, a lost one would leave a
        // gap. Only then is Return sent, which has to give one write.
        QVERIFY(control->isTypingWhole());
        QCOMPARE(control->text(), typed);
        QTest::keyClick(keyboard, Qt::Key_Return);

        QCOMPARE(writes, (QList<std::optional<QDateTime>> { expected.toUTC() }));
        QCOMPARE(control->dateTime(), expected);
    }

    // Typing into a section and the arrow keys step the date as before;
    // Escape takes a whole typing back.
    void sectionsAndArrowKeysStillWork()
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        auto resetLocale = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
        std::optional<QDateTime> stored = QDateTime(QDate(2024, 2, 28), QTime(10, 0)).toUTC();
        Binding<std::optional<QDateTime>> binding([&] { return stored; },
            [&](const std::optional<QDateTime>& value) { stored = value; });
        FilmDatePicker picker(binding, true);
        picker.show();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        auto* control = qobject_cast<TypedDateTimeEdit*>(picker.dateControl());
        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(control->hasFocus());
        // The arrow key acts on the selected section. 2024 is a leap year, so one day up from 28
        // February is the 29th and not 1 March.
        control->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClick(control, Qt::Key_Up);
        QCOMPARE(stored, std::optional(QDateTime(QDate(2024, 2, 29), QTime(10, 0)).toUTC()));

        // Typing inside one section changes only that part of the date. 2023 has no 29 February,
        // so the day falls back to the 28th when the year changes, and that is the date stored.
        control->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(control, QStringLiteral("2023"));
        QTest::keyClick(control, Qt::Key_Return);
        QCOMPARE(stored, std::optional(QDateTime(QDate(2023, 2, 28), QTime(10, 0)).toUTC()));

        // The same start as for a whole date, but ended by Escape: the typing mode is left, the
        // text shows the date from before, and the binding still holds it, so nothing of the typed
        // text was stored.
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(control, QStringLiteral("01/01/2000"));
        QVERIFY(control->isTypingWhole());
        QTest::keyClick(control, Qt::Key_Escape);
        QVERIFY(!control->isTypingWhole());
        QCOMPARE(control->text(), QStringLiteral("28/02/2023 10:00"));
        QCOMPARE(stored, std::optional(QDateTime(QDate(2023, 2, 28), QTime(10, 0)).toUTC()));
    }

    // A roll deleted while its picker is shown is not stored again.
    void deletedRollStaysDeleted()
    {
        const qint64 rollID = m_records->addRoll();
        FilmDatePicker picker(context(), m_records->rollMetadata(rollID));
        // The roll is deleted while the picker still holds the metadata it was built with. The
        // write below then names an id that has no row any more.
        m_records->queue().write([&](Database& db) { TableRecord::deleteOne<FilmRoll>(db, rollID); });
        // Announced before the write, since the message appears while it runs. The test also fails
        // if the message never comes, so this checks that the refused write is reported.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("no longer in the catalogue")));
        QFuture<void> write = DatingWrites::setRollCaptureDate(rollID, utc("2024-01-01T00:00:00Z"), m_records->queue());
        // The read may only follow a finished write; otherwise it could find no roll simply
        // because the write had not run yet.
        write.waitForFinished();
        QCOMPARE(m_records->queue().read([&](Database& db) { return FilmRoll::fetchOne(db, rollID); }), std::nullopt);
    }
};

// Supplies a main() that creates the application object the widgets need and runs the test class.
// The moc output is included after it because a class with Q_OBJECT is defined in a source file
// here, not in a header.
QTEST_MAIN(DatePickerTests)
#include "DatePickerTests.moc"
