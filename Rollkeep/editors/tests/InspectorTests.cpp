/*
 * Runs the roll page and the photo page against a real application object and its database, and
 * checks both what the controls show and what the rows hold afterwards. Each test gets a fresh
 * EditorsTestApp holding one film, two cameras and a lens for each camera, then makes a roll,
 * builds an inspector on it and waits for its data. Input goes in through the controls, as a
 * choice, a click, typed keys or a wheel turn, and the result is read back through the same
 * database queue. Reading before the roll or a picker's list has arrived would test a half-filled
 * page, so most tests begin with a timed wait. The wheel and typing tests put the inspector in a
 * scroll area, which gives it an active window with working keyboard focus.
 */
#include "ApertureField.h"
#include "CameraPicker.h"
#include "CommittingLineEdit.h"
#include "EVField.h"
#include "DatingWrites.h"
#include "EditorsTestApp.h"
#include "FilmDatePicker.h"
#include "FilmRollInspector.h"
#include "FilmStockPicker.h"
#include "LensPicker.h"
#include "ObservedQueries.h"
#include "PhotoInspector.h"
#include "QueryBinding.h"
#include "ShutterSpeedField.h"
#include "TimeIntervalPicker.h"
#include "WheelTurn.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QAbstractItemView>
#include <QVBoxLayout>
#include <QRandomGenerator>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// Milliseconds. The waiting macros go on as soon as their condition holds, so the ten seconds are
// spent in full only when a condition stays false.
constexpr int waitLimit = 10000;

// Chooses a row of a picker as a user does.
void choose(QComboBox* picker, int row)
{
    // On a null picker the macro records the failure and returns from this helper alone; the
    // calling test runs on.
    QVERIFY(picker);
    picker->setCurrentIndex(row);
    // QComboBox emits activated for a user's choice, not for setCurrentIndex, so the signal is
    // sent by hand. It goes out even when the row was already the current one, which is how a test
    // chooses the same entry again.
    Q_EMIT picker->activated(row);
}

// Gives -1 for a null picker as well as for text no row starts with. Tests that wait for a list
// compare with "> 0", so a match in the first row does not count for them.
int rowOf(QComboBox* picker, const QString& text)
{
    return picker ? picker->findText(text, Qt::MatchStartsWith) : -1;
}

// The inspector column as the window has it: the page in a scroll area
// shorter than the page, with room above and below it so that the area can
// scroll both ways wherever a control is. The keyboard focus is in a field
// of its own above the page.
struct ScrollingPage {
    explicit ScrollingPage(QWidget* page)
    {
        // The scroll area takes ownership of this widget, and the layout makes the page a child of
        // it. A page handed in must therefore come from new, and it is deleted together with the
        // area.
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        auto* elsewhere = new QLineEdit;
        layout->addWidget(elsewhere);
        layout->addSpacing(500);
        layout->addWidget(page);
        layout->addSpacing(500);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(320, 240);
        area.show();
        // A widget has the keyboard focus only in the active window; without this step the
        // setFocus below, and the focus checks in the tests, would have no effect to rely on.
        QApplication::setActiveWindow(&area);
        elsewhere->setFocus();
    }

    QScrollArea area;
};

// The notch that would move a picker to another row (down to the next one,
// up from the last); a date control steps either way.
int changingNotch(QWidget* control)
{
    // With four rows and row 3 current the notch is 1, with row 2 current it is -1. A picker
    // without rows has index -1, which equals its count less one, so it gives 1. A control that is
    // no combo box fails the cast and gives -1.
    auto* picker = qobject_cast<QComboBox*>(control);
    return picker && picker->currentIndex() == picker->count() - 1 ? 1 : -1;
}

// Turns the wheel once over each control, none of them focused: each turn
// scrolls the page instead.
void wheelOverEach(ScrollingPage& page, const QList<QWidget*>& controls)
{
    QScrollBar* bar = page.area.verticalScrollBar();
    for (QWidget* control : controls) {
        QVERIFY(control);
        QVERIFY(control->isEnabled());
        QVERIFY(!control->hasFocus());
        page.area.ensureWidgetVisible(control);
        // Read after ensureWidgetVisible, which may itself move the bar; otherwise that movement
        // could be taken for the effect of the wheel.
        const int before = bar->value();
        const int notch = changingNotch(control);
        turnWheel(control, notch);
        // A notch of -1 turns the wheel down and must raise the bar's value; a notch of 1 must
        // lower it. The spacing above and below the page leaves the bar room for either.
        if (notch < 0)
            QVERIFY2(bar->value() > before, qPrintable(control->objectName()));
        else
            QVERIFY2(bar->value() < before, qPrintable(control->objectName()));
        // The turn must not give the control the focus either, or a second turn would change its
        // value.
        QVERIFY(!control->hasFocus());
    }
}

} // namespace

// Qt Test runs the private slots below as tests, with init before and cleanup after each of them
// and each data row. The records kept as members are overwritten by init, so their ids belong to
// the database of the running test only.
class InspectorTests : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, unlike the application object, which is replaced for each
    // test.
    QTemporaryDir m_config;
    std::unique_ptr<EditorsTestApp> m_app;
    RKFilmStock m_film;
    RKCamera m_nikon;
    RKCamera m_canon;
    RKLens m_nikkor;
    RKLens m_canonLens;

    template <typename Record> Record stored(Record record)
    {
        // The id is read in the same write as the insert, so no other insert can come between them
        // and lastInsertRowId belongs to this record. The caller gets the copy back with its id
        // filled in.
        m_app->queue().write([&](Database& database) {
            record.insert(database);
            record.id = database.lastInsertRowId();
        });
        return record;
    }

    FilmRoll rollWith(int scans, bool withModels)
    {
        // The random number gives each roll a folder name of its own, so that a test can make more
        // than one.
        const QString folder = m_app->makeScanFolder(QStringLiteral("roll%1").arg(QRandomGenerator::global()->generate()),
                                                     scans);
        // result() blocks until the roll has been added, so its row can be updated straight away.
        FilmRoll roll = m_app->rollManager->addRoll(folder, FileSource::filmScanner).result();
        if (withModels) {
            m_app->queue().write([&](Database& database) {
                database.execute(QStringLiteral("UPDATE filmRoll SET filmStockId = ?, cameraId = ?, lensId = ? WHERE id = ?"),
                                 {*m_film.id, *m_nikon.id, *m_nikkor.id, *roll.id});
            });
        }
        // This is the roll as addRoll returned it. The film, camera and lens set above are in the
        // database row, not in this object; storedRoll reads them.
        return roll;
    }

    FilmRoll storedRoll(std::optional<qint64> id)
    {
        // The fetched result is dereferenced unchecked, so the row must exist. A test that deletes
        // its roll counts the rows instead.
        return *m_app->queue().read([&](Database& database) { return FilmRoll::fetchOne(database, id); });
    }

    QList<PhotoMetadata> photosOf(const FilmRoll& roll)
    {
        return m_app->queue().read([&](Database& database) {
            // Ordered by file name, so that an index or a mid(0, 2) picks the same photos at each
            // call.
            return PhotoMetadata::filterFilmRoll(database, roll.id, QStringLiteral("ORDER BY m.filename"));
        });
    }

    QList<FilmPhoto> storedPhotos(const FilmRoll& roll)
    {
        return m_app->queue().read([&](Database& database) { return roll.images(database); });
    }

    // The roll's row and its photos' rows, once every write queued so far
    // (the dating writes are awaited ones) is done.
    nlohmann::json storedRows(const FilmRoll& roll)
    {
        m_app->queue().writeAsync([](Database&) {}).waitForFinished();
        return m_app->queue().read([&](Database& database) {
            // The photos go under a key of the roll's own JSON object, so one comparison covers
            // the roll and its photos together. A roll without photos gets no such key.
            nlohmann::json rows = FilmRoll::fetchOne(database, roll.id)->toJson();
            for (const FilmPhoto& photo : roll.images(database))
                rows["photos"].push_back(photo.toJson());
            return rows;
        });
    }

    // A roll with every control of its page set: models, a capture date and
    // a date advance of an hour; its first photo pinned to its own date.
    FilmRoll datedRoll()
    {
        const FilmRoll roll = rollWith(3, true);
        // A second film beside the one from init, so that the film picker has another stored film
        // which a stray wheel notch could choose. Its record is not needed, only its row.
        stored([] {
            RKFilmStock film = RKFilmStock::new_();
            film.manufacturer = QStringLiteral("Ilford");
            film.name = QStringLiteral("HP5");
            film.speed = 400;
            return film;
        }());
        m_app->queue().write([&](Database& database) {
            database.execute(QStringLiteral("UPDATE filmRoll SET captureDate = '2024-05-01 10:00:00.000', "
                                            "dateAdvance = 3600 WHERE id = ?"),
                             {*roll.id});
            // The photo's date, noon on 2 May, differs from the roll's, 10:00 on 1 May, so that a
            // test can tell the pinned date from one derived from the roll. The lowest id picks
            // out a single photo; the others get no models here.
            database.execute(QStringLiteral("UPDATE filmPhoto SET cameraId = ?, lensId = ?, filmStockId = ?, "
                                            "captureDate = '2024-05-02 12:00:00.000', datePinned = 1 "
                                            "WHERE id = (SELECT min(id) FROM filmPhoto WHERE filmRollId = ?)"),
                             {*m_nikon.id, *m_nikkor.id, *m_film.id, *roll.id});
        });
        return roll;
    }

    static void waitForRoll(FilmRollInspector& inspector)
    {
        // The inspector reads its roll after it has been constructed, and currentRoll stays empty
        // until then. A timeout fails the test but returns only from this helper, so the caller
        // still runs on.
        QTRY_VERIFY_WITH_TIMEOUT(inspector.currentRoll().has_value(), waitLimit);
    }

private Q_SLOTS:
    // Runs once, before the first init, so the settings are redirected before an application
    // object is built.
    void initTestCase() { isolateSettings(m_config); }

    void init()
    {
        // Assigning a new object also brings a new database, so ids and rows from one test do not
        // reach the next.
        m_app = std::make_unique<EditorsTestApp>();
        RKFilmStock film = RKFilmStock::new_();
        film.manufacturer = QStringLiteral("Kodak");
        film.name = QStringLiteral("Tri-X");
        film.speed = 400;
        m_film = stored(film);
        RKCamera nikon;
        nikon.make = QStringLiteral("Nikon");
        nikon.model = QStringLiteral("FM2");
        m_nikon = stored(nikon);
        RKCamera canon;
        canon.make = QStringLiteral("Canon");
        canon.model = QStringLiteral("AE-1");
        m_canon = stored(canon);
        RKLens nikkor = RKLens::new_();
        nikkor.make = QStringLiteral("Nikon");
        nikkor.model = QStringLiteral("Nikkor 50");
        m_nikkor = stored(nikkor);
        RKLens canonLens = RKLens::new_();
        canonLens.make = QStringLiteral("Canon");
        canonLens.model = QStringLiteral("FD 50");
        m_canonLens = stored(canonLens);
        // Each lens is joined to its own camera, which lets a test see that the lens list follows
        // the camera. The joins need the ids of all four records and therefore come after they are
        // stored.
        m_app->queue().write([&](Database& database) {
            m_nikon.add(m_nikkor, database);
            m_canon.add(m_canonLens, database);
        });
    }

    // By now the test's local inspectors and pages are destroyed, so nothing still uses the
    // context when the application object goes.
    void cleanup() { m_app.reset(); }

    void withoutRollEverythingIsDisabled()
    {
        FilmRollInspector inspector(m_app->context, std::nullopt);
        // No signal tells that nothing will arrive, so the test gives a late read a short time to
        // show up before it checks the empty page.
        QTest::qWait(50);
        QCOMPARE(inspector.fileSourcePicker()->currentText(), QStringLiteral("Film Scanner"));
        // isEnabledTo looks at the control and its parents below the inspector and leaves the
        // inspector's own state out, so it tells whether the page has switched the control off.
        QVERIFY(!inspector.fileSourcePicker()->isEnabledTo(&inspector));
        QVERIFY(!inspector.control(QStringLiteral("Camera"))->isEnabledTo(&inspector));
        QCOMPARE(inspector.scanFilename(), QString());
        QCOMPARE(inspector.findChild<QLabel*>(QStringLiteral("Scanning Filename"))->text(), QStringLiteral("No Name Set"));
        QVERIFY(!inspector.datePicker());
        QVERIFY(inspector.dateAdvancePicker());
        auto* ev = qobject_cast<EVField*>(inspector.control(QStringLiteral("EVField")));
        QVERIFY(ev);
        // Without a roll the exposure value stands at 0, while the shutter speed below is blank.
        QCOMPARE(ev->localValue(), std::optional<double>(0));
        auto* shutter = qobject_cast<ShutterSpeedField*>(inspector.control(QStringLiteral("ShutterSpeedField")));
        QVERIFY(shutter);
        QCOMPARE(shutter->textField()->text(), QString());
    }

    void scanFilenameJoinsThePartsPresent_data()
    {
        QTest::addColumn<bool>("film");
        QTest::addColumn<bool>("camera");
        QTest::addColumn<bool>("lens");
        QTest::addColumn<QString>("expected");
        // The film gives its name and speed, "Tri-X" and 400, without the manufacturer; camera and
        // lens give make and model, with the blanks taken out, so "Nikkor 50" becomes "Nikkor50".
        // One blank joins the parts that are present, and a missing part leaves no blank behind.
        QTest::newRow("nothing") << false << false << false << QString();
        QTest::newRow("camera alone, no trailing blank") << false << true << false << QStringLiteral("NikonFM2");
        QTest::newRow("film and camera") << true << true << false << QStringLiteral("Tri-X400 NikonFM2");
        QTest::newRow("all three") << true << true << true << QStringLiteral("Tri-X400 NikonFM2 NikonNikkor50");
    }

    void scanFilenameJoinsThePartsPresent()
    {
        QFETCH(bool, film);
        QFETCH(bool, camera);
        QFETCH(bool, lens);
        QFETCH(QString, expected);
        const FilmRoll roll = rollWith(0, false);
        m_app->queue().write([&](Database& database) {
            database.execute(QStringLiteral("UPDATE filmRoll SET filmStockId = ?, cameraId = ?, lensId = ? WHERE id = ?"),
                             {film ? QVariant(*m_film.id) : QVariant(), camera ? QVariant(*m_nikon.id) : QVariant(),
                              lens ? QVariant(*m_nikkor.id) : QVariant(), *roll.id});
        });
        FilmRollInspector inspector(m_app->context, roll.id);
        waitForRoll(inspector);
        QCOMPARE(inspector.scanFilename(), expected);
        QCOMPARE(inspector.findChild<QLabel*>(QStringLiteral("Scanning Filename"))->text(),
                 expected.isEmpty() ? QStringLiteral("No Name Set") : expected);
    }

    // No file name holds "/": the suggested name leaves it out of a model's
    // name, as a custom name it leaves spaces in.
    void theScanFilenameHoldsNoSlash()
    {
        const FilmRoll roll = rollWith(0, true);
        m_app->queue().write([&](Database& database) {
            database.execute(QStringLiteral("UPDATE lens SET model = 'Nikkor 50mm f/1.8' WHERE id = ?"), {*m_nikkor.id});
            database.execute(QStringLiteral("UPDATE camera SET customName = 'My FM2/T' WHERE id = ?"), {*m_nikon.id});
        });
        FilmRollInspector inspector(m_app->context, roll.id);
        waitForRoll(inspector);
        // The lens loses both its blanks and its slash: "Nikkor 50mm f/1.8" becomes
        // "Nikkor50mmf1.8". The custom camera name "My FM2/T" stands in for make and model and
        // loses only the slash.
        const QString expected = QStringLiteral("Tri-X400 My FM2T NikonNikkor50mmf1.8");
        QCOMPARE(inspector.scanFilename(), expected);
        QCOMPARE(inspector.findChild<QLabel*>(QStringLiteral("Scanning Filename"))->text(), expected);
    }

    // Each box of the roll is told apart by a screen reader: named after
    // its purpose and labelled by its caption, never known by its entry
    // ("From Filename") alone.
    void everyControlIsNamedAndLabelledByItsPurpose()
    {
        const FilmRoll roll = rollWith(0, false);
        FilmRollInspector inspector(m_app->context, roll.id);
        waitForRoll(inspector);
        for (const QString& title : {QStringLiteral("Film Stock"), QStringLiteral("Camera"), QStringLiteral("Lens")}) {
            QWidget* control = inspector.control(title);
            QVERIFY2(control, qPrintable(title));
            QCOMPARE(control->accessibleName(), title);
            QAccessibleInterface* box = QAccessible::queryAccessibleInterface(control);
            QVERIFY(box);
            // Qt reports this relation for a control that another widget labels, such as a QLabel
            // with the control as its buddy. A caption that merely stands beside the control would
            // leave the list empty.
            const auto labels = box->relations(QAccessible::Label);
            QVERIFY2(!labels.isEmpty(), qPrintable(title));
            QVERIFY2(labels.first().first->text(QAccessible::Name).startsWith(title),
                     qPrintable(labels.first().first->text(QAccessible::Name)));
        }
        auto* aperture = qobject_cast<ApertureField*>(inspector.control(QStringLiteral("ApertureField")));
        QVERIFY(aperture);
        QVERIFY(!aperture->textField()->accessibleName().isEmpty());
    }

    void showingWritesNothing()
    {
        const FilmRoll roll = rollWith(2, true);
        const auto snapshot = [&] {
            return m_app->queue().read([&](Database& database) {
                nlohmann::json rows = FilmRoll::fetchOne(database, roll.id)->toJson();
                for (const FilmPhoto& photo : roll.images(database))
                    rows["photos"].push_back(photo.toJson());
                return rows;
            });
        };
        // Taken before the inspector exists, so a write made while it is being built would show up
        // as well.
        const nlohmann::json before = snapshot();
        FilmRollInspector inspector(m_app->context, roll.id);
        waitForRoll(inspector);
        PhotoInspector photos(m_app->context, photosOf(roll));
        auto* camera = qobject_cast<CameraPicker*>(inspector.control(QStringLiteral("Camera")));
        // Filling a picker sets its current row from code, which must not be taken for a choice.
        // Waiting until the camera list is filled makes sure that this step falls between the two
        // snapshots.
        QTRY_VERIFY_WITH_TIMEOUT(camera && !camera->cameras().isEmpty(), waitLimit);
        QVERIFY(snapshot() == before);
        QVERIFY(inspector.fileSourcePicker()->isEnabledTo(&inspector));
    }

    void fileSourceWritesOnlyItsColumn()
    {
        const FilmRoll roll = rollWith(0, true);
        FilmRollInspector inspector(m_app->context, roll.id);
        waitForRoll(inspector);
        // Changed elsewhere after the page read the roll.
        m_app->queue().write([&](Database& database) {
            database.execute(QStringLiteral("UPDATE filmRoll SET name = 'Renamed' WHERE id = ?"), {*roll.id});
        });
        // Row 2 is the digital camera. The page still holds the roll under its old name, so
        // writing back the whole record would undo the renaming; only the chosen column may
        // change.
        choose(inspector.fileSourcePicker(), 2);
        // Read without a wait, as in other tests here that follow a choice: the write must already
        // be ahead of this read when choose returns.
        const FilmRoll after = storedRoll(roll.id);
        QCOMPARE(after.fileSource, FileSource::digitalCamera);
        QCOMPARE(after.name, QStringLiteral("Renamed"));
        QCOMPARE(after.cameraID, m_nikon.id);
    }

    void newCameraClearsTheLensAndListsItsLenses()
    {
        const FilmRoll roll = rollWith(0, true);
        FilmRollInspector inspector(m_app->context, roll.id);
        waitForRoll(inspector);
        auto* cameras = qobject_cast<QComboBox*>(inspector.control(QStringLiteral("Camera")));
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(cameras, QStringLiteral("Canon")) > 0, waitLimit);
        // Set up before the choice, so that a signal sent while the choice is handled is counted
        // too.
        QSignalSpy shown(&inspector, &FilmRollInspector::rollShown);
        choose(cameras, rowOf(cameras, QStringLiteral("Canon")));
        const FilmRoll after = storedRoll(roll.id);
        QCOMPARE(after.cameraID, m_canon.id);
        // The lens belonged to the Nikon, so it goes with the old camera instead of staying with
        // the Canon.
        QCOMPARE(after.lensID, std::nullopt);

        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), waitLimit);
        auto* lenses = qobject_cast<LensPicker*>(inspector.control(QStringLiteral("Lens")));
        QVERIFY(lenses);
        QCOMPARE(lenses->camera(), std::optional<RKCamera>(m_canon));
        // The FD 50 is joined to the Canon and the Nikkor to the Nikon alone. Waiting for the
        // first before ruling out the second keeps a list that is still empty from passing.
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(lenses, QStringLiteral("FD 50")) > 0, waitLimit);
        QCOMPARE(rowOf(lenses, QStringLiteral("Nikkor 50")), -1);
        QCOMPARE(inspector.scanFilename(), QStringLiteral("Tri-X400 CanonAE-1"));
    }

    // The page is made before its roll is read; the interval it then shows
    // is the stored one.
    void dateAdvanceShowsTheStoredInterval()
    {
        const FilmRoll roll = rollWith(0, false);
        m_app->queue().write([&](Database& database) {
            database.execute(QStringLiteral("UPDATE filmRoll SET dateAdvance = 90 WHERE id = ?"), {*roll.id});
        });
        FilmRollInspector inspector(m_app->context, roll.id);
        waitForRoll(inspector);
        // The column holds seconds: 90 are shown as 1.5 with the unit at index 1, minutes. The
        // number is compared in the user's locale, where the decimal sign may be a comma.
        QCOMPARE(inspector.dateAdvancePicker()->textField()->text(), QLocale().toString(1.5));
        QCOMPARE(inspector.dateAdvancePicker()->unitPicker()->currentIndex(), 1);
    }

    void dateAdvanceWaitsForACaptureDate()
    {
        const FilmRoll roll = rollWith(3, false);
        FilmRollInspector inspector(m_app->context, roll.id);
        waitForRoll(inspector);
        QVERIFY(inspector.datePicker());
        QVERIFY(!inspector.dateAdvancePicker()->isEnabled());
        // A QPointer turns null when its widget is deleted, so a picker that was replaced cannot
        // pass for the old one by being given the same address.
        QPointer<FilmDatePicker> picker = inspector.datePicker();

        inspector.datePicker()->toggle()->click();
        QTRY_VERIFY_WITH_TIMEOUT(storedRoll(roll.id).captureDate.has_value(), waitLimit);
        QTRY_VERIFY_WITH_TIMEOUT(inspector.dateAdvancePicker()->isEnabled(), waitLimit);
        // The same roll keeps its date picker.
        QCOMPARE(inspector.datePicker(), picker.data());

        // With the unit at minutes, the 2 typed below is stored as 120 seconds.
        choose(inspector.dateAdvancePicker()->unitPicker(), 1);
        CommittingLineEdit* number = inspector.dateAdvancePicker()->textField();
        number->setFocus();
        number->selectAll();
        QTest::keyClicks(number, QStringLiteral("2"));
        QTest::keyClick(number, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(storedRoll(roll.id).dateAdvance, std::optional<double>(120), waitLimit);
        // The photos are dated again in the same write, two minutes apart.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QList<FilmPhoto> photos = storedPhotos(roll);
                // Three photos 120 seconds apart lie at 0, 120 and 240, hence 240 between the
                // first and the last. The dates are checked for presence before they are
                // dereferenced.
                return photos.size() == 3 && photos[0].captureDate && photos[2].captureDate
                    && photos[0].captureDate->secsTo(*photos[2].captureDate) == 240;
            }(),
            waitLimit);
    }

    void deletedRollStaysShownButDisabled()
    {
        const FilmRoll roll = rollWith(0, true);
        FilmRollInspector inspector(m_app->context, roll.id);
        waitForRoll(inspector);
        m_app->rollManager->deleteRoll(roll).waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(inspector.isRollGone(), waitLimit);
        QTRY_VERIFY_WITH_TIMEOUT(!inspector.fileSourcePicker()->isEnabledTo(&inspector), waitLimit);
        QCOMPARE(inspector.scanFilename(), QStringLiteral("Tri-X400 NikonFM2 NikonNikkor50"));
        // The signal reaches the page although the picker is disabled. The choice must not bring
        // the deleted roll back, so the table stays empty.
        choose(inspector.fileSourcePicker(), 2);
        QCOMPARE(m_app->queue().read([](Database& database) { return FilmRoll::fetchAll(database).size(); }), 0);
    }

    void aWheelOverUnfocusedRollControlsScrollsAndWritesNothing()
    {
        const FilmRoll roll = datedRoll();
        // Allocated with new because the scroll area takes the inspector over and deletes it when
        // page goes out of scope.
        auto* inspector = new FilmRollInspector(m_app->context, roll.id);
        ScrollingPage page(inspector);
        waitForRoll(*inspector);
        auto* films = qobject_cast<FilmStockPicker*>(inspector->control(QStringLiteral("Film Stock")));
        auto* cameras = qobject_cast<CameraPicker*>(inspector->control(QStringLiteral("Camera")));
        auto* lenses = qobject_cast<LensPicker*>(inspector->control(QStringLiteral("Lens")));
        // The lists arrive after the roll. Until they do, a picker might have no other row to move
        // to, and a wheel that changes nothing would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(films && films->count() > 3 && cameras && cameras->count() > 3, waitLimit);
        QTRY_VERIFY_WITH_TIMEOUT(lenses && lenses->isEnabled(), waitLimit);
        QTRY_VERIFY_WITH_TIMEOUT(inspector->dateAdvancePicker()->isEnabled(), waitLimit);
        const nlohmann::json before = storedRows(roll);

        wheelOverEach(page, {inspector->fileSourcePicker(), films, cameras, lenses,
                             inspector->dateAdvancePicker()->unitPicker(), inspector->datePicker()->dateControl()});
        QVERIFY(storedRows(roll) == before);

        // Given the focus, the picker takes the wheel and writes the choice.
        cameras = qobject_cast<CameraPicker*>(inspector->control(QStringLiteral("Camera")));
        cameras->setFocus(Qt::TabFocusReason);
        QVERIFY(cameras->hasFocus());
        turnWheel(cameras, changingNotch(cameras));
        QTRY_VERIFY_WITH_TIMEOUT(storedRoll(roll.id).cameraID != m_nikon.id, waitLimit);
    }

    void aWheelOverUnfocusedPhotoControlsScrollsAndWritesNothing()
    {
        const FilmRoll roll = datedRoll();
        // Two of the three photos are selected. Only one photo of the roll has models and a pinned
        // date, and the page is expected to show that one's values.
        auto* inspector = new PhotoInspector(m_app->context, photosOf(roll).mid(0, 2));
        ScrollingPage page(inspector);
        auto* films = qobject_cast<FilmStockPicker*>(inspector->control(QStringLiteral("Film Stock")));
        auto* cameras = qobject_cast<CameraPicker*>(inspector->control(QStringLiteral("Camera")));
        auto* lenses = qobject_cast<LensPicker*>(inspector->control(QStringLiteral("Lens")));
        QTRY_VERIFY_WITH_TIMEOUT(films && films->count() > 3 && cameras && cameras->count() > 3, waitLimit);
        QTRY_VERIFY_WITH_TIMEOUT(lenses && lenses->isEnabled(), waitLimit);
        QVERIFY(inspector->datePicker()->isToggledOn());
        const nlohmann::json before = storedRows(roll);

        wheelOverEach(page, {films, cameras, lenses, inspector->datePicker()->dateControl()});
        QVERIFY(storedRows(roll) == before);

        QDateTimeEdit* date = inspector->datePicker()->dateControl();
        date->setFocus(Qt::TabFocusReason);
        // With the focus the same wheel turn steps the date, and the write reaches the rows; this
        // shows that the turns above were ignored for want of focus and not because the control
        // was dead.
        turnWheel(date, 1);
        QTRY_VERIFY_WITH_TIMEOUT(storedRows(roll) != before, waitLimit);
    }

    // The roll is dated again in the background while the user types a
    // shutter speed, then while the camera list is open: the page takes the
    // new roll in place, and the typing, the focus and the list stay.
    void aBackgroundRedatingKeepsWhatIsBeingTyped()
    {
        const FilmRoll roll = datedRoll();
        auto* inspector = new FilmRollInspector(m_app->context, roll.id);
        ScrollingPage page(inspector);
        waitForRoll(*inspector);
        QPointer<ShutterSpeedField> shutter =
            qobject_cast<ShutterSpeedField*>(inspector->control(QStringLiteral("ShutterSpeedField")));
        QVERIFY(shutter);
        CommittingLineEdit* text = shutter->textField();
        text->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(text->hasFocus());
        // No Return follows yet, so the text exists only in the field and would be lost if the
        // page rebuilt it or set it from the roll.
        QTest::keyClicks(text, QStringLiteral("1/60"));

        QSignalSpy shown(inspector, &FilmRollInspector::rollShown);
        DatingWrites::setRollDateAdvance(roll.id, 120.0, m_app->queue()).waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), waitLimit);
        QTRY_COMPARE_WITH_TIMEOUT(inspector->currentRoll()->filmRoll.dateAdvance, std::optional<double>(120), waitLimit);
        QVERIFY(shutter);
        QCOMPARE(inspector->control(QStringLiteral("ShutterSpeedField")), shutter.data());
        QCOMPARE(text->text(), QStringLiteral("1/60"));
        QVERIFY(text->hasFocus());
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(storedRoll(roll.id).shutterSpeed, std::optional<double>(1.0 / 60));
        // Committing the speed must not put back the advance of 3600 seconds that the page was
        // opened with.
        QCOMPARE(storedRoll(roll.id).dateAdvance, std::optional<double>(120));

        auto* cameras = qobject_cast<CameraPicker*>(inspector->control(QStringLiteral("Camera")));
        QTRY_VERIFY_WITH_TIMEOUT(cameras->count() > 3, waitLimit);
        cameras->showPopup();
        QTRY_VERIFY(cameras->view()->isVisible());
        // Cleared so that the wait below needs a signal from the second redating; the first one
        // has already filled the spy.
        shown.clear();
        DatingWrites::setRollDateAdvance(roll.id, 60.0, m_app->queue()).waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), waitLimit);
        QCOMPARE(inspector->control(QStringLiteral("Camera")), cameras);
        QVERIFY(cameras->view()->isVisible());
        cameras->hidePopup();
        QCOMPARE(storedRoll(roll.id).cameraID, m_nikon.id);
    }

    // A photo's hand-set date, unpinned by mistake, comes back when pinned
    // again, while the photos come back from each write as the host hands
    // them over; a shutter speed typed meanwhile stays too.
    void anUnpinnedDateIsPinnedBackToTheDateSet()
    {
        const FilmRoll roll = datedRoll();
        // The same moment that datedRoll writes as text, with the stored time read as UTC.
        const QDateTime handSet = QDateTime(QDate(2024, 5, 2), QTime(12, 0), Qt::UTC);
        // Reads the rows anew at each call, so setPhotos gets the state after the latest write, as
        // it would from the host.
        const auto selection = [&] { return photosOf(roll).mid(0, 2); };
        const auto firstPhoto = [&] { return storedPhotos(roll).first(); };
        auto* inspector = new PhotoInspector(m_app->context, selection());
        ScrollingPage page(inspector);
        QPointer<FilmDatePicker> picker = inspector->datePicker();
        QVERIFY(picker->isToggledOn());
        QCOMPARE(picker->pickerDate(), handSet);

        picker->toggle()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!firstPhoto().datePinned, waitLimit);
        // The roll's advancing gives the photo its derived date.
        QTRY_COMPARE_WITH_TIMEOUT(firstPhoto().captureDate, std::optional<QDateTime>(QDateTime(QDate(2024, 5, 1),
                                                                                               QTime(10, 0), Qt::UTC)),
                                  waitLimit);
        auto* shutter = qobject_cast<ShutterSpeedField*>(inspector->control(QStringLiteral("ShutterSpeedField")));
        shutter->textField()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(shutter->textField()->hasFocus());
        QTest::keyClicks(shutter->textField(), QStringLiteral("1/250"));
        inspector->setPhotos(selection());
        QCOMPARE(inspector->datePicker(), picker.data());
        QVERIFY(!picker->isToggledOn());
        // The row now holds the derived date, and the photos handed over carry it. The picker
        // keeps the date set by hand, since that is what pinning again must restore.
        QCOMPARE(picker->pickerDate(), handSet);
        QCOMPARE(inspector->control(QStringLiteral("ShutterSpeedField")), shutter);
        QCOMPARE(shutter->textField()->text(), QStringLiteral("1/250"));
        QVERIFY(shutter->textField()->hasFocus());

        // A click on the toggle: the typed speed commits as the focus leaves.
        QTest::mouseClick(picker->toggle(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(firstPhoto().datePinned, waitLimit);
        // Both selected photos get the pin, the date and the speed, including the second, which
        // had no pinned date before.
        for (const FilmPhoto& photo : storedPhotos(roll).mid(0, 2)) {
            QVERIFY(photo.datePinned);
            QCOMPARE(photo.captureDate, std::optional<QDateTime>(handSet));
            QCOMPARE(photo.shutterSpeed, std::optional<double>(1.0 / 250));
        }
    }

    void photoInspectorIsDisabledWithoutPhotos()
    {
        PhotoInspector inspector(m_app->context, {});
        QVERIFY(!inspector.control(QStringLiteral("Film Stock"))->isEnabledTo(&inspector));
        QVERIFY(!inspector.control(QStringLiteral("FilmDatePicker"))->isEnabledTo(&inspector));
        QVERIFY(!inspector.datePicker()->isToggledOn());
    }

    void photoChoicesGoToEverySelectedPhoto()
    {
        const FilmRoll roll = rollWith(3, false);
        QList<PhotoMetadata> photos = photosOf(roll);
        QCOMPARE(photos.size(), 3);
        // The last photo has its own lens and film, which the choices replace.
        m_app->queue().write([&](Database& database) {
            // The metadata in photos were read before this write, so the inspector is handed the
            // last photo without its camera and lens. The choices must still replace what the row
            // holds.
            database.execute(QStringLiteral("UPDATE filmPhoto SET cameraId = ?, lensId = ? WHERE id = ?"),
                             {*m_nikon.id, *m_nikkor.id, *photos[2].id});
        });
        const QList<PhotoMetadata> selection{photos[0], photos[2]};
        PhotoInspector inspector(m_app->context, selection);

        auto* films = qobject_cast<QComboBox*>(inspector.control(QStringLiteral("Film Stock")));
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(films, QStringLiteral("Kodak")) > 0, waitLimit);
        choose(films, rowOf(films, QStringLiteral("Kodak")));
        auto* cameras = qobject_cast<QComboBox*>(inspector.control(QStringLiteral("Camera")));
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(cameras, QStringLiteral("Canon")) > 0, waitLimit);
        choose(cameras, rowOf(cameras, QStringLiteral("Canon")));

        auto* shutter = qobject_cast<ShutterSpeedField*>(inspector.control(QStringLiteral("ShutterSpeedField")));
        QVERIFY(shutter);
        shutter->textField()->setFocus();
        shutter->textField()->selectAll();
        QTest::keyClicks(shutter->textField(), QStringLiteral("1/125"));
        QTest::keyClick(shutter->textField(), Qt::Key_Return);

        const QList<FilmPhoto> after = storedPhotos(roll);
        for (const FilmPhoto& photo : after) {
            const bool selected = photo.id == photos[0].id || photo.id == photos[2].id;
            QCOMPARE(photo.filmStockID, selected ? m_film.id : std::nullopt);
            QCOMPARE(photo.cameraID, selected ? m_canon.id : std::nullopt);
            // Empty for all three: the selected photos lose their lens with the new camera, and
            // the middle one never had any.
            QCOMPARE(photo.lensID, std::nullopt);
            QCOMPARE(photo.shutterSpeed, selected ? std::optional<double>(1.0 / 125) : std::nullopt);
        }
    }

    void photoDatePinsAllSelected()
    {
        const FilmRoll roll = rollWith(3, false);
        const QList<PhotoMetadata> photos = photosOf(roll);
        PhotoInspector inspector(m_app->context, QList { photos[0], photos[1] });
        // The selected photos have no pinned date, so the click switches the date on. The count of
        // two below leaves the third photo out, and a pin without a date does not count.
        inspector.datePicker()->toggle()->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QList<FilmPhoto> stored = storedPhotos(roll);
                int pinned = 0;
                for (const FilmPhoto& photo : stored)
                    pinned += photo.datePinned && photo.captureDate ? 1 : 0;
                return pinned == 2;
            }(),
            waitLimit);
    }

    // Frames 1-12 whose cameras and apertures differ, frame 1 with the Nikon
    // at f/8, the inspector fed by the selection's query as the window
    // feeds it: the Nikon chosen again goes to all twelve, and so does 8
    // typed with Return, except to frame 8, whose 8.4 already shows as f/8.
    void aValueTypedForSeveralPhotosGoesToAllOfThemAsAChoiceDoes()
    {
        const FilmRoll roll = rollWith(12, false);
        QList<PhotoMetadata> photos = photosOf(roll);
        QCOMPARE(photos.size(), 12);
        // Puts the lowest id first, so index 0 is the photo whose camera and aperture the page is
        // expected to show, and index 7 is frame 8.
        std::sort(photos.begin(), photos.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        PhotoMetadata::SelectionQuery selection;
        m_app->queue().write([&](Database& database) {
            for (qsizetype frame = 0; frame < photos.size(); ++frame) {
                selection.photoIDs.insert(*photos[frame].id);
                database.execute(QStringLiteral("UPDATE filmPhoto SET aperture = ?, cameraId = ? WHERE id = ?"),
                                 {frame == 0 ? 8.0 : frame == 7 ? 8.4 : 1.4 + 0.5 * double(frame),
                                  frame % 2 ? *m_canon.id : *m_nikon.id,
                                  *photos[frame].id});
            }
        });
        QueryBinding<PhotoMetadata::SelectionQuery> selected(m_app->queue(), selection);
        QSignalSpy delivered(&selected, &QueryBindingBase::resultDelivered);
        // The binding has no result to hand on until its first delivery.
        QVERIFY(delivered.wait(waitLimit));
        auto* inspector = new PhotoInspector(m_app->context, selected.value());
        // With the inspector as context object the connection ends when it is deleted. The page is
        // declared after the binding and so destroyed before it, which keeps both captured
        // variables alive for as long as the lambda can run.
        connect(&selected, &QueryBindingBase::resultDelivered, inspector,
                [&] { inspector->setPhotos(selected.value()); });
        ScrollingPage page(inspector);

        auto* cameras = qobject_cast<QComboBox*>(inspector->control(QStringLiteral("Camera")));
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(cameras, QStringLiteral("Nikon")) > 0, waitLimit);
        QCOMPARE(cameras->currentText(), QStringLiteral("Nikon FM2"));
        // The row does not change, yet the choice must be written to all twelve, six of which have
        // the Canon.
        choose(cameras, cameras->currentIndex());
        auto* aperture = qobject_cast<ApertureField*>(inspector->control(QStringLiteral("ApertureField")));
        QVERIFY(aperture);
        CommittingLineEdit* text = aperture->textField();
        QCOMPARE(text->text(), QStringLiteral("f/8"));
        text->setFocus();
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("8"));
        // Counted before Return, so that the wait after the checks looks for a delivery beyond
        // those already seen.
        const qsizetype deliveries = delivered.count();
        QTest::keyClick(text, Qt::Key_Return);

        for (const FilmPhoto& photo : storedPhotos(roll)) {
            QCOMPARE(photo.cameraID, m_nikon.id);
            QCOMPARE(photo.aperture, std::optional(photo.id == photos[7].id ? 8.4 : 8.0));
        }
        // The photos read again after the writes: still all twelve.
        QTRY_VERIFY_WITH_TIMEOUT(delivered.count() > deliveries, waitLimit);
        // The new cameras and apertures must not drop photos from the selection, which goes by id.
        QCOMPARE(inspector->photos().size(), 12);
        QCOMPARE(inspector->photos().first()->aperture, std::optional(8.0));
        QCOMPARE(text->text(), QStringLiteral("f/8"));
        QVERIFY(text->hasFocus());
    }
};

// The Q_OBJECT class is defined in this source file and not in a header, so the code moc generates
// for it has to be included here, after the class.
QTEST_MAIN(InspectorTests)
#include "InspectorTests.moc"
