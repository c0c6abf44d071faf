/*
 * Drives the camera, film stock and lens forms with key presses, clicks and picker signals, then
 * checks both the record behind the form and the text it shows. Each form edits a local record
 * through a Binding, so an edit lands in that variable and can be compared straight away. Films
 * offered by the camera form come from the catalogue behind m_records and arrive later, so tests
 * that need them first wait for the picker's row count.
 */
#include "CameraForm.h"
#include "CommittingLineEdit.h"
#include "EditorTestCase.h"
#include "FilmList.h"
#include "FilmStockForm.h"
#include "FormValueField.h"
#include "LensForm.h"
#include "WheelTurn.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Sends real key events instead of calling setText(), which would not emit textEdited. Selecting
// everything first makes one Backspace clear the field; an empty text therefore just empties it.
void typeInto(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// For the number fields, whose values the tests commit with Return. Names and other plain texts
// reach the record while they are typed and use typeInto() alone.
void typeAndReturn(QLineEdit* field, const QString& text)
{
    typeInto(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// setCurrentIndex() does not emit activated(), which QComboBox keeps for choices made by the user,
// so the signal is sent by hand to imitate one.
void choose(QComboBox* picker, int row)
{
    picker->setCurrentIndex(row);
    Q_EMIT picker->activated(row);
}

} // namespace

class ModelFormTests : public EditorTestCase
{
    Q_OBJECT

private Q_SLOTS:
    // The base class's init() has to be called explicitly, because this one hides it. Films are
    // sorted by speed unless a test changes that, as loadedFilmByName() does.
    void init()
    {
        EditorTestCase::init();
        m_records->defaults().setSortFilmBySpeed(true);
    }

    void newCameraAndTheFilenamePrompt()
    {
        RKCamera camera = RKCamera::new_();
        CameraForm form(context(), Binding<RKCamera>::to(&camera));
        for (QLineEdit* field : { form.makeField(), form.modelField(), form.serialNumberField(), form.formatField(),
                 form.filenameField() })
            QCOMPARE(field->text(), QString());
        QCOMPARE(form.filenameField()->placeholderText(), QString());
        QCOMPARE(form.loadedFilmPicker()->currentText(), QStringLiteral("None"));

        typeInto(form.makeField(), QStringLiteral("Nikon "));
        typeInto(form.modelField(), QStringLiteral("F3 HP"));
        QCOMPARE(camera.make, QStringLiteral("Nikon "));
        QCOMPARE(camera.model, QStringLiteral("F3 HP"));
        // The prompt joins make and model with the blanks removed: "Nikon " and "F3 HP" give
        // "NikonF3HP". The record keeps the blanks as typed, and customName stays absent because a
        // prompt is not a value.
        QCOMPARE(form.filenameField()->placeholderText(), QStringLiteral("NikonF3HP"));
        QCOMPARE(camera.customName, std::nullopt);
    }

    // Optional texts: emptied is absent, blanks are kept as typed.
    void optionalTexts()
    {
        RKCamera camera = RKCamera::new_();
        camera.serialNumber = QStringLiteral("1234");
        camera.format = QStringLiteral("135");
        camera.customName = QStringLiteral("F3");
        CameraForm form(context(), Binding<RKCamera>::to(&camera));
        QCOMPARE(form.serialNumberField()->text(), QStringLiteral("1234"));
        // Each of these fields starts with a value, so the deletion is a real edit. It must leave
        // std::nullopt in the record, not an empty string.
        for (QLineEdit* field : { form.serialNumberField(), form.formatField(), form.filenameField() }) {
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
        }
        QCOMPARE(camera.serialNumber, std::nullopt);
        QCOMPARE(camera.format, std::nullopt);
        QCOMPARE(camera.customName, std::nullopt);
        QTest::keyClicks(form.formatField(), QStringLiteral("  "));
        QCOMPARE(camera.format, std::optional(QStringLiteral("  ")));
    }

    void loadedFilmWritesOnlyTheRecord()
    {
        const qint64 hp5 = m_records->addFilmStock(QStringLiteral("Ilford"), QStringLiteral("HP5"), 400);
        m_records->addFilmStock(QStringLiteral("Kodak"), QStringLiteral("Ektar"), 100);
        const qint64 cameraID = m_records->addCamera(QStringLiteral("Nikon"), QStringLiteral("F3"));
        RKCamera camera = m_records->camera(cameraID);
        CameraForm form(context(), Binding<RKCamera>::to(&camera));
        // Two rows come before the films, with "None" at row 0, so the films start at row 2 and
        // two films make four rows.
        QTRY_COMPARE(form.loadedFilmPicker()->count(), 4);
        // By speed, names only.
        QCOMPARE(form.loadedFilmPicker()->itemText(2), QStringLiteral("Ektar"));
        QCOMPARE(form.loadedFilmPicker()->itemText(3), QStringLiteral("HP5"));

        choose(form.loadedFilmPicker(), 3);
        QCOMPARE(camera.loadedFilmID, std::optional(hp5));
        // The camera is read again from the catalogue to show that the choice changed the bound
        // record alone.
        QCOMPARE(m_records->camera(cameraID).loadedFilmID, std::nullopt);
        choose(form.loadedFilmPicker(), 0);
        QCOMPARE(camera.loadedFilmID, std::nullopt);

        // A loaded film that is not listed chooses no row.
        camera.loadedFilmID = 999;
        // The record was changed directly, not through the form, so the form has to be told to
        // read it again.
        form.refresh();
        QCOMPARE(form.loadedFilmPicker()->currentIndex(), -1);
    }

    void loadedFilmByName()
    {
        m_records->defaults().setSortFilmBySpeed(false);
        m_records->addFilmStock(QStringLiteral("Ilford"), QStringLiteral("HP5"), 400);
        m_records->addFilmStock(QStringLiteral("Kodak"), QStringLiteral("Ektar"), 100);
        m_records->addFilmStock(QStringLiteral("Agfa"), QStringLiteral("HP5"), 200);
        RKCamera camera = RKCamera::new_();
        CameraForm form(context(), Binding<RKCamera>::to(&camera));
        QTRY_COMPARE(form.loadedFilmPicker()->count(), 5);
        // Two of the films are both called HP5, so their speeds are compared to tell them apart:
        // Ektar 100, then the HP5 of 200, then the HP5 of 400.
        QList<qint64> speeds;
        for (const RKFilmStock& film : form.filmList()->films())
            speeds << film.speed;
        QCOMPARE(speeds, QList<qint64>({ 100, 200, 400 }));
        QCOMPARE(form.loadedFilmPicker()->itemText(2), QStringLiteral("Ektar"));
    }

    void filmStockChoices()
    {
        RKFilmStock film = RKFilmStock::new_();
        // The picker finds its row by process id, not by position: id 2 is C-41, which is row 1 of
        // the list below. Likewise choosing row 0 further down stores id 1.
        film.filmProcessID = 2;
        film.colorBalance = RKFilmStock::ColorBalance::tungsten;
        const QList<FilmProcess> processes
            = { FilmProcess::blackWhite(), FilmProcess::c41(), FilmProcess::e6(), FilmProcess::k14() };
        FilmStockForm form(Binding<RKFilmStock>::to(&film), processes);
        QCOMPARE(form.processPicker()->currentText(), QStringLiteral("C-41"));
        QCOMPARE(form.processPicker()->itemText(3), QStringLiteral("K-14 (Kodachrome)"));
        QCOMPARE(form.colorBalancePicker()->currentText(), QStringLiteral("Tungsten"));
        QVERIFY(form.colorBalancePicker()->isEnabled());
        QVERIFY(form.negativeButton()->isChecked());

        choose(form.processPicker(), 0);
        QCOMPARE(film.filmProcessID, 1);
        // Black and white film has no use for a colour balance, so its picker is disabled.
        // Choosing E-6 below enables it again.
        QVERIFY(!form.colorBalancePicker()->isEnabled());
        // The form itself leaves the balance as it was.
        QCOMPARE(film.colorBalance, RKFilmStock::ColorBalance::tungsten);
        choose(form.processPicker(), 2);
        QVERIFY(form.colorBalancePicker()->isEnabled());
        choose(form.colorBalancePicker(), 3);
        QCOMPARE(film.colorBalance, RKFilmStock::ColorBalance::infrared);

        form.reversalButton()->click();
        QCOMPARE(film.isReversal, true);
        // The two buttons exclude each other: choosing reversal has to release negative.
        QVERIFY(!form.negativeButton()->isChecked());

        typeInto(form.nameField(), QStringLiteral("Tri X"));
        // The prompt is the name without blanks followed by the speed, here the 100 that a new
        // film starts with.
        QCOMPARE(form.filenameField()->placeholderText(), QStringLiteral("TriX100"));
    }

    // The sheets' pickers take the wheel only once focused: a wheel passing
    // over them leaves the record being edited as it was.
    void aWheelOverAnUnfocusedSheetPickerChangesNothing()
    {
        m_records->addFilmStock(QStringLiteral("Ilford"), QStringLiteral("HP5"), 400);
        RKCamera camera = RKCamera::new_();
        RKFilmStock film = RKFilmStock::new_();
        film.filmProcessID = 2;
        const QList<FilmProcess> processes
            = { FilmProcess::blackWhite(), FilmProcess::c41(), FilmProcess::e6(), FilmProcess::k14() };
        // Declared after the two records, so it is destroyed before them, and the forms it owns
        // through the layout do not outlive what they are bound to.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* elsewhere = new QLineEdit;
        auto* cameraForm = new CameraForm(context(), Binding<RKCamera>::to(&camera));
        auto* filmForm = new FilmStockForm(Binding<RKFilmStock>::to(&film), processes);
        layout->addWidget(elsewhere);
        layout->addWidget(cameraForm);
        layout->addWidget(filmForm);
        window.show();
        // A widget gets keyboard focus only in an active window, so this comes before setFocus().
        // Putting focus in the plain line edit keeps it off the pickers.
        QApplication::setActiveWindow(&window);
        elsewhere->setFocus();
        QTRY_VERIFY(elsewhere->hasFocus());
        // The copies are taken once the film has arrived (two leading rows plus one film), so the
        // comparison starts from a filled picker that would have rows to move to.
        QTRY_COMPARE(cameraForm->loadedFilmPicker()->count(), 3);
        const RKCamera cameraBefore = camera;
        const RKFilmStock filmBefore = film;

        for (QComboBox* picker :
            { cameraForm->loadedFilmPicker(), filmForm->processPicker(), filmForm->colorBalancePicker() })
            turnWheel(picker, -1);
        QCOMPARE(camera, cameraBefore);
        QCOMPARE(film, filmBefore);
        QCOMPARE(filmForm->processPicker()->currentText(), QStringLiteral("C-41"));

        filmForm->processPicker()->setFocus(Qt::TabFocusReason);
        // The same turn now moves one row down, from C-41 to the process with id 3. This also
        // shows that the wheel events do reach a picker, so the unchanged records above mean
        // something.
        turnWheel(filmForm->processPicker(), -1);
        QCOMPARE(film.filmProcessID, 3);
    }

    // A film speed is a whole number from 1 to 65,535; anything else keeps
    // the speed.
    void filmSpeed_data()
    {
        // The column types must match those in QFETCH exactly, hence the qint64 casts. A new film
        // starts at 100, so an expected 100 means that the input was refused; "12.5" is not cut
        // down to 12.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("ISO 3200") << "3200" << qint64(3200);
        QTest::newRow("the largest") << "65535" << qint64(65535);
        QTest::newRow("the smallest") << "1" << qint64(1);
        QTest::newRow("too large for EXIF") << "65536" << qint64(100);
        QTest::newRow("zero") << "0" << qint64(100);
        QTest::newRow("negative") << "-50" << qint64(100);
        QTest::newRow("a fraction") << "12.5" << qint64(100);
        QTest::newRow("words") << "fast" << qint64(100);
    }

    void filmSpeed()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        RKFilmStock film = RKFilmStock::new_();
        FilmStockForm form(Binding<RKFilmStock>::to(&film), {});
        QCOMPARE(form.speedField()->text(), QStringLiteral("100"));
        typeAndReturn(form.speedField(), text);
        QCOMPARE(film.speed, expected);
        // After a refused input the field goes back to the speed that was kept: typing "65536"
        // ends with "100" on show.
        QCOMPARE(form.speedField()->text(), QString::number(expected));
    }

    void fixedFocalLengthAndAperture()
    {
        RKLens lens = RKLens::new_(); // 50 mm, f/2.8, both fixed
        LensForm form(context(), Binding<RKLens>::to(&lens));
        QVERIFY(form.fixedFocalLengthToggle()->isChecked());
        QVERIFY(form.fixedApertureToggle()->isChecked());
        QCOMPARE(form.minFocalLengthField()->textField()->text(), QStringLiteral("50mm"));
        QCOMPARE(form.maxApertureField()->textField()->text(), QStringLiteral("f/2.8"));
        // The form is never shown, so isVisible() would be false for every field. isVisibleTo()
        // tells whether the field would appear if the form did.
        QVERIFY(!form.maxFocalLengthField()->isVisibleTo(&form));

        form.fixedFocalLengthToggle()->click();
        // An absent maximum is what makes the focal length fixed. Clearing the toggle fills the
        // maximum with the current minimum, 50, and setting it again below removes the 135 typed
        // in between.
        QCOMPARE(lens.maxFocalLength, std::optional(50.0));
        QCOMPARE(form.minFocalLengthField()->textField()->text(), QStringLiteral("50mm"));
        QCOMPARE(form.maxFocalLengthField()->textField()->text(), QStringLiteral("50mm"));
        QVERIFY(form.maxFocalLengthField()->isVisibleTo(&form));
        typeAndReturn(form.maxFocalLengthField()->textField(), QStringLiteral("135"));
        QCOMPARE(lens.maxFocalLength, std::optional(135.0));
        // An emptied maximum is removed; an emptied minimum is kept.
        typeAndReturn(form.minFocalLengthField()->textField(), QString());
        QCOMPARE(lens.minFocalLength, 50.0);
        QCOMPARE(form.minFocalLengthField()->textField()->text(), QStringLiteral("50mm"));
        form.fixedFocalLengthToggle()->click();
        QCOMPARE(lens.maxFocalLength, std::nullopt);

        form.fixedApertureToggle()->click();
        // As with the focal length, the new end of the range starts at the existing one, 2.8.
        // minAperture is the smallest opening and so takes the larger f-number.
        QCOMPARE(lens.minAperture, std::optional(2.8));
        typeAndReturn(form.minApertureField()->textField(), QStringLiteral("f/22"));
        QCOMPARE(lens.minAperture, std::optional(22.0));
        // The prefix is optional on input: "f/22" above and a bare "2" here are both understood.
        typeAndReturn(form.maxApertureField()->textField(), QStringLiteral("2"));
        QCOMPARE(lens.maxAperture, 2.0);

        typeInto(form.makeField(), QStringLiteral("Carl Zeiss"));
        typeInto(form.modelField(), QStringLiteral("Planar 50"));
        QCOMPARE(form.filenameField()->placeholderText(), QStringLiteral("CarlZeissPlanar50"));
    }

    void apertureNotationOfTheSetting()
    {
        m_records->defaults().setApertureStyle(ApertureFormat::Style::ratio);
        RKLens lens = RKLens::new_();
        LensForm form(context(), Binding<RKLens>::to(&lens));
        QCOMPARE(form.maxApertureField()->textField()->text(), QStringLiteral("1\u22362.8"));
        // The field shows the ratio sign U+2236, but a plain colon from the keyboard is accepted
        // as well: "1:4" stores 4.0.
        typeAndReturn(form.maxApertureField()->textField(), QStringLiteral("1:4"));
        QCOMPARE(lens.maxAperture, 4.0);
    }
};

QTEST_MAIN(ModelFormTests)
#include "ModelFormTests.moc"
