/*
 * Drives the camera, lens and film-stock edit sheets through real widgets and checks what ends up
 * in the database. A test adds rows through m_records, opens a sheet on a copy of one, types,
 * clicks or picks in it, and then reads the row again, so a change held only in the sheet cannot
 * pass. Log lines are part of the contract: an expected line is registered before the click that
 * causes it. Lists and pickers fill after the sheet opens, so tests wait for their rows before
 * touching them.
 */
#include "CameraEditView.h"
#include "CameraForm.h"
#include "CommandShortcuts.h"
#include "CommittingLineEdit.h"
#include "EditorTestCase.h"
#include "FilmEditView.h"
#include "FilmStockForm.h"
#include "FormValueField.h"
#include "LensEditView.h"
#include "LensForm.h"
#include "LinkList.h"
#include "UniqueSortedValues.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

namespace {

// Replaces the text by key events, as a user would, so the field reports an edit; setText would
// not emit textEdited. With an empty text only the Backspace is sent, which leaves the field
// cleared.
void typeInto(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    if (!text.isEmpty())
        QTest::keyClicks(field, text);
}

// setCurrentIndex alone never emits activated, the signal for a pick by the user, so it is emitted
// by hand. It goes out even if the row is already the current one, which
// colourBalanceFollowsTheProcess relies on.
void choose(QComboBox* picker, int row)
{
    picker->setCurrentIndex(row);
    Q_EMIT picker->activated(row);
}

// Must be called before the step that logs. The text has to match exactly, spaces included, and Qt
// Test fails the test if the message never arrives.
void expectLine(const char* line)
{
    QTest::ignoreMessage(QtCriticalMsg, line);
}

} // namespace

// Tests use the exact link counts of the whole table, so they depend on the fixture starting each
// one without cameraLens rows.
class EditSheetTests : public EditorTestCase
{
    Q_OBJECT

private:
    // Counts the links of all cameras, not of one, so a duplicate row or a link to the wrong
    // camera shows up as well.
    qint64 linkCount()
    {
        return m_records->queue().read(
            [](Database& db) { return db.scalar(QStringLiteral("SELECT count(*) FROM cameraLens")).toLongLong(); });
    }

    // Asks the database whether the row exists, whatever copy a sheet still holds.
    template <typename Model> bool stored(qint64 id)
    {
        return m_records->queue().read([&](Database& db) { return Model::fetchOne(db, id).has_value(); });
    }

private Q_SLOTS:
    // Six lenses give four groups. By code point the order is empty, Z (0x5A), r (0x72), É (0xC9),
    // so lower case sorts after upper case and accents come last, with no locale involved.
    void groupsSortByPlainCodePoints()
    {
        QList<RKLens> lenses;
        // The last two makes are the same word, once with a composed É and once with E plus a
        // combining accent. They must fall into one group; compared raw, the second would start
        // with E (0x45) and sort before Zeiss.
        for (const char* make : { "rokinon", "Zeiss", "", "Zeiss", "\xC3\x89lan", "E\xCC\x81lan" }) {
            RKLens lens = RKLens::new_();
            lens.make = QString::fromUtf8(make);
            lenses << lens;
        }
        const QStringList makes = uniqueSortedValues(&RKLens::make, lenses);
        QCOMPARE(makes,
            QStringList({ QString(), QStringLiteral("Zeiss"), QStringLiteral("rokinon"), QString::fromUtf8("\xC3\x89lan") }));
        // Looking up records by a group's value has to find both spellings, or a lens would vanish
        // from its own group.
        QCOMPARE(recordsWithValue(&RKLens::make, makes[3], lenses).size(), 2);
        QVERIFY(uniqueSortedValues(&RKLens::make, QList<RKLens>()).isEmpty());
    }

    void saveNeedsMakeAndModel()
    {
        CameraEditView sheet(context(), RKCamera::new_(), false);
        QVERIFY(!sheet.saveButton()->isEnabled());
        // A single space counts as a make: the rule is "not empty", without trimming. Save stays
        // off here only because the model is still empty.
        typeInto(sheet.form()->makeField(), QStringLiteral(" "));
        QVERIFY(!sheet.saveButton()->isEnabled());
        typeInto(sheet.form()->modelField(), QStringLiteral("X"));
        QVERIFY(sheet.saveButton()->isEnabled());
        // The rule is checked on each edit, so emptying a field turns Save off again.
        typeInto(sheet.form()->makeField(), QString());
        QVERIFY(!sheet.saveButton()->isEnabled());
        // The other fields play no part.
        typeInto(sheet.form()->makeField(), QStringLiteral("Leica"));
        typeInto(sheet.form()->serialNumberField(), QStringLiteral("123"));
        QVERIFY(sheet.saveButton()->isEnabled());
    }

    // Two sheets on one camera, and the loaded-film menu meanwhile: each
    // save writes only the fields typed in its own sheet, so the other
    // changes stay; the user's other camera of the same name is untouched.
    void saveWritesOnlyTheFieldsChangedInTheSheet()
    {
        const qint64 filmID = m_records->addFilmStock(QStringLiteral("Ilford"), QStringLiteral("HP5"), 400);
        const qint64 cameraID = m_records->addCamera(QStringLiteral("Nikon"), QStringLiteral("F3"));
        // Same make and model as the first camera, so an update that picked its row by name
        // instead of id would change this one too.
        const qint64 twinID = m_records->addCamera(QStringLiteral("Nikon"), QStringLiteral("F3"));
        m_records->queue().write([&](Database& db) {
            db.execute(QStringLiteral("UPDATE camera SET serialNumber = 'T-1', format = '135' WHERE id = ?"), { twinID });
        });
        const RKCamera twin = m_records->camera(twinID);

        // Both sheets take their copy before any of the changes below, so each holds values that
        // are out of date by the time it saves.
        CameraEditView first(context(), m_records->camera(cameraID), false);
        CameraEditView second(context(), m_records->camera(cameraID), false);
        first.show();
        second.show();
        typeInto(first.form()->modelField(), QStringLiteral("F3HP"));
        // Loads the film through a third copy of the camera; neither open sheet knows of it.
        m_records->camera(cameraID).load(filmID, m_records->queue());
        typeInto(second.form()->serialNumberField(), QStringLiteral("S-2"));
        // The second sheet still has the old model, since F3HP was typed in the first and is not
        // saved yet.
        expectLine("Saved Nikon F3 to database");
        second.saveButton()->click();
        QCOMPARE(m_records->camera(cameraID).serialNumber, QStringLiteral("S-2"));

        expectLine("Saved Nikon F3HP to database");
        first.saveButton()->click();
        QCOMPARE(first.result(), int(QDialog::Accepted));
        QVERIFY(!first.isVisible());
        const RKCamera saved = m_records->camera(cameraID);
        QCOMPARE(saved.model, QStringLiteral("F3HP"));
        QCOMPARE(saved.serialNumber, QStringLiteral("S-2"));
        QCOMPARE(saved.loadedFilmID, filmID);
        QCOMPARE(saved.make, QStringLiteral("Nikon"));
        QCOMPARE(m_records->camera(twinID), twin);

        // Emptying an optional field is a change: it is cleared.
        CameraEditView third(context(), saved, false);
        typeInto(third.form()->serialNumberField(), QString());
        expectLine("Saved Nikon F3HP to database");
        third.saveButton()->click();
        // An emptied field is stored as null, not as an empty string.
        QCOMPARE(m_records->camera(cameraID).serialNumber, std::nullopt);
        QCOMPARE(m_records->camera(cameraID).loadedFilmID, filmID);
    }

    // The lens and film-stock sheets do the same, the lens's toggles and
    // the film's process (which also sets the colour balance) included.
    void lensAndFilmSheetsKeepChangesMadeElsewhere()
    {
        const qint64 lensID = m_records->addLens(QStringLiteral("Nikon"), QStringLiteral("Zoom"));
        const qint64 lensTwinID = m_records->addLens(QStringLiteral("Nikon"), QStringLiteral("Zoom"));
        // The sheet copies the lens here; the update that follows reaches only the database.
        LensEditView lensSheet(context(), m_records->lens(lensID), false);
        m_records->queue().write([&](Database& db) {
            db.execute(QStringLiteral("UPDATE lens SET serialNumber = 'L-9', customName = 'MyZoom' WHERE id = ?"),
                { lensID });
        });
        // Switching to a fixed focal length drops the upper end: the 24 to 70 zoom becomes 24 with
        // no maximum. The twin further down still has its 70.
        lensSheet.form()->fixedFocalLengthToggle()->click();
        QCOMPARE(lensSheet.lens().maxFocalLength, std::nullopt);
        QTest::ignoreMessage(QtInfoMsg, "Saving lens to store then dismissing");
        expectLine("Saved Nikon Zoom to database");
        lensSheet.saveButton()->click();
        const RKLens lens = m_records->lens(lensID);
        QCOMPARE(lens.maxFocalLength, std::nullopt);
        QCOMPARE(lens.minFocalLength, 24.0);
        QCOMPARE(lens.serialNumber, QStringLiteral("L-9"));
        QCOMPARE(lens.customName, QStringLiteral("MyZoom"));
        QCOMPARE(m_records->lens(lensTwinID).maxFocalLength, 70.0);

        const qint64 filmID = m_records->addFilmStock(QStringLiteral("Kodak"), QStringLiteral("Portra"), 400);
        const qint64 filmTwinID = m_records->addFilmStock(QStringLiteral("Kodak"), QStringLiteral("Portra"), 400);
        const RKFilmStock filmTwin = m_records->filmStock(filmTwinID);
        FilmEditView filmSheet(context(), m_records->filmStock(filmID), false);
        // Row 1 exists only after the processes have been loaded, so picking earlier would select
        // nothing.
        QTRY_COMPARE(filmSheet.form()->processPicker()->count(), 4);
        m_records->queue().write([&](Database& db) {
            db.execute(QStringLiteral("UPDATE filmStock SET speed = 800, customName = 'Portra800' WHERE id = ?"),
                { filmID });
        });
        choose(filmSheet.form()->processPicker(), 1); // E-6
        expectLine("Saved Kodak Portra to database");
        filmSheet.saveButton()->click();
        const RKFilmStock film = m_records->filmStock(filmID);
        // The picker row is not the process id: row 1 stands for id 3.
        QCOMPARE(film.filmProcessID, 3);
        QCOMPARE(film.colorBalance, RKFilmStock::ColorBalance::daylight);
        // The sheet was opened with speed 400, so writing the whole copy back would have undone
        // the 800.
        QCOMPARE(film.speed, 800);
        QCOMPARE(film.customName, QStringLiteral("Portra800"));
        QCOMPARE(m_records->filmStock(filmTwinID), filmTwin);
    }

    // A model deleted while its sheet was open is not brought back: the
    // save fails, the sheet stays open with the error and the edits.
    void failedSaveKeepsTheSheetOpen()
    {
        const qint64 cameraID = m_records->addCamera(QStringLiteral("Nikon"), QStringLiteral("F3"));
        // Opened with removal on cancel, yet a failed save must neither close the sheet nor act as
        // a cancel.
        CameraEditView sheet(context(), m_records->camera(cameraID), true);
        sheet.show();
        m_records->queue().write([&](Database& db) { TableRecord::deleteOne<RKCamera>(db, cameraID); });
        typeInto(sheet.form()->modelField(), QStringLiteral("F3HP"));
        // Only the start of the line is matched; the error text after it is left open. The name is
        // the edited one, F3HP.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Failed to save Nikon F3HP with error: ")));
        sheet.saveButton()->click();
        QVERIFY(sheet.isVisible());
        QVERIFY(!sheet.errorLabel()->isHidden());
        QVERIFY(sheet.errorLabel()->text().contains(QStringLiteral("no longer in the catalogue")));
        QCOMPARE(sheet.form()->modelField()->text(), QStringLiteral("F3HP"));
        QVERIFY(!stored<RKCamera>(cameraID));
    }

    // With no id, Save inserts a row. The sheet's own lens then carries the new id, which the test
    // uses to read the row back.
    void aModelWithoutIdIsInserted()
    {
        RKLens lens = RKLens::new_();
        lens.make = QStringLiteral("Canon");
        lens.model = QStringLiteral("FD 50");
        LensEditView sheet(context(), lens, false);
        QTest::ignoreMessage(QtInfoMsg, "Saving lens to store then dismissing");
        expectLine("Saved Canon FD 50 to database");
        sheet.saveButton()->click();
        QVERIFY(sheet.lens().id.has_value());
        QCOMPARE(m_records->lens(*sheet.lens().id).model, QStringLiteral("FD 50"));
    }

    // Links are written on the click itself, without Save, and so they also outlive a plain
    // Cancel.
    void linkTogglesWriteAtOnce()
    {
        const qint64 cameraID = m_records->addCamera(QStringLiteral("Nikon"), QStringLiteral("F3"));
        const qint64 nikkorID = m_records->addLens(QStringLiteral("Nikon"), QStringLiteral("Nikkor 50"));
        const qint64 zeissID = m_records->addLens(QStringLiteral("Zeiss"), QStringLiteral("Planar"));
        const qint64 lowerID = m_records->addLens(QStringLiteral("rokinon"), QStringLiteral("85"));
        const qint64 blankID = m_records->addLens(QString(), QStringLiteral("Unknown"));
        // Linked before the sheet opens, so this toggle has to start out checked while the others
        // do not.
        m_records->link(cameraID, zeissID);
        CameraEditView sheet(context(), m_records->camera(cameraID), false);
        QCOMPARE(sheet.tabs()->tabText(0), QStringLiteral("Camera"));
        QCOMPARE(sheet.tabs()->tabText(1), QStringLiteral("Lenses"));
        QTRY_VERIFY(sheet.lensList()->toggle(nikkorID));
        QCOMPARE(sheet.lensList()->headers(),
            QStringList({ QString(), QStringLiteral("Nikon"), QStringLiteral("Zeiss"), QStringLiteral("rokinon") }));
        QVERIFY(sheet.lensList()->toggle(blankID) && sheet.lensList()->toggle(lowerID));
        // The row can be there before its checked state is, hence the second wait.
        QTRY_VERIFY(sheet.lensList()->toggle(zeissID)->isChecked());
        QVERIFY(!sheet.lensList()->toggle(nikkorID)->isChecked());

        expectLine("Added Nikon Nikkor 50 to Nikon F3");
        sheet.lensList()->toggle(nikkorID)->click();
        // One link made beforehand plus the one just added gives 2; removing Zeiss below leaves 1.
        QCOMPARE(linkCount(), 2);
        expectLine("Removed Zeiss Planar from Nikon F3");
        sheet.lensList()->toggle(zeissID)->click();
        QCOMPARE(linkCount(), 1);
        QTRY_VERIFY(!sheet.lensList()->toggle(zeissID)->isChecked());
        QVERIFY(sheet.lensList()->toggle(nikkorID)->isChecked());

        // A pair linked already (from elsewhere) stays one row.
        m_records->link(cameraID, lowerID);
        expectLine("Removed rokinon 85 from Nikon F3");
        expectLine("Added rokinon 85 to Nikon F3");
        // The sheet must first notice the link made outside it. Otherwise the first click would
        // switch the toggle on instead of off, and the two expected lines would not match.
        QTRY_VERIFY(sheet.lensList()->toggle(lowerID)->isChecked());
        sheet.lensList()->toggle(lowerID)->click(); // off
        sheet.lensList()->toggle(lowerID)->click(); // on again
        // The outside link made it 2, off gives 1 and on gives 2 again.
        QCOMPARE(linkCount(), 2);

        // Cancel without removeOnCancel keeps the links and writes nothing else.
        typeInto(sheet.form()->modelField(), QStringLiteral("Changed"));
        sheet.cancelButton()->click();
        QCOMPARE(linkCount(), 2);
        QCOMPARE(m_records->camera(cameraID).model, QStringLiteral("F3"));
    }

    void aCameraWithoutIdLinksNothing()
    {
        const qint64 lensID = m_records->addLens(QStringLiteral("Nikon"), QStringLiteral("Nikkor 50"));
        CameraEditView sheet(context(), RKCamera::new_(), true);
        QTRY_VERIFY(sheet.lensList()->toggle(lensID));
        // The name is make, space, model; with both empty the line ends in two spaces.
        expectLine("Added Nikon Nikkor 50 to  ");
        sheet.lensList()->toggle(lensID)->click();
        // Checked with no wait: the toggle must already be back to off when the click returns,
        // since there is no camera row to link to.
        QVERIFY(!sheet.lensList()->toggle(lensID)->isChecked());
        QCOMPARE(linkCount(), 0);
    }

    // Cancel of a sheet made for a new model deletes it, its links with it;
    // Escape, Ctrl+W (wherever the focus is in the sheet) and closing the
    // window are Cancel.
    void cancelRemovesANewModel_data()
    {
        // Qt Test runs cancelRemovesANewModel once for each row. The strings must match its
        // branches; one that matches none ends up in the close branch.
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Ctrl+W in a field") << "ctrlW";
        QTest::newRow("close button") << "close";
    }

    void cancelRemovesANewModel()
    {
        QFETCH(QString, how);
        // A new model already has a row, with empty names, before its sheet opens. That is why
        // cancelling has to delete something.
        const qint64 cameraID = m_records->addCamera(QString(), QString());
        const qint64 lensID = m_records->addLens(QStringLiteral("Nikon"), QStringLiteral("Nikkor 50"));
        CameraEditView sheet(context(), m_records->camera(cameraID), true);
        sheet.show();
        QTRY_VERIFY(sheet.lensList()->toggle(lensID));
        expectLine("Added Nikon Nikkor 50 to  ");
        sheet.lensList()->toggle(lensID)->click();
        QCOMPARE(linkCount(), 1);

        // Empty make and model leave three spaces in a row. The camera and film sheets log "to
        // database" here, the lens sheet "from database".
        expectLine("Deleted   to database");
        if (how == u"button") {
            sheet.cancelButton()->click();
        } else if (how == u"escape") {
            QTest::keyClick(&sheet, Qt::Key_Escape);
        } else if (how == u"ctrlW") {
            CommandShortcuts::install();
            // Without an active window no widget gets the focus, and the wait for focusWidget
            // below would time out.
            QVERIFY(QTest::qWaitForWindowActive(&sheet));
            auto* field = sheet.findChild<QLineEdit*>();
            field->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), field);
            // The key goes to the focused field rather than to the sheet, to show that a line edit
            // does not swallow the shortcut.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
        } else {
            sheet.close();
        }
        QVERIFY(!sheet.isVisible());
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
        QVERIFY(!stored<RKCamera>(cameraID));
        // The link count falls from 1 to 0 with the camera, while the lens it pointed to stays.
        QCOMPARE(linkCount(), 0);
        QVERIFY(stored<RKLens>(lensID));
    }

    void colourBalanceFollowsTheProcess()
    {
        RKFilmStock tungsten = RKFilmStock::new_();
        tungsten.manufacturer = QStringLiteral("Cine");
        tungsten.name = QStringLiteral("T");
        // Process id 2 is C-41, shown in row 0 because the picker is ordered by text.
        tungsten.filmProcessID = 2;
        tungsten.colorBalance = RKFilmStock::ColorBalance::tungsten;
        FilmEditView sheet(context(), tungsten, false);
        QTRY_COMPARE(sheet.form()->processPicker()->count(), 4);
        // By process text: C-41, E-6, Gelatin-silver, K-14.
        QCOMPARE(sheet.form()->processPicker()->currentText(), QStringLiteral("C-41"));
        // Opening the sheet and filling the picker must not count as a choice; a C-41 film stored
        // as tungsten keeps its balance.
        QCOMPARE(sheet.filmStock().colorBalance, RKFilmStock::ColorBalance::tungsten);

        choose(sheet.form()->processPicker(), 1); // E-6
        QCOMPARE(sheet.filmStock().colorBalance, RKFilmStock::ColorBalance::daylight);
        QCOMPARE(sheet.form()->colorBalancePicker()->currentText(), QStringLiteral("Daylight"));
        // Row 3 is infrared. It is set by hand so that the next step can show whether picking the
        // same process resets it.
        choose(sheet.form()->colorBalancePicker(), 3);
        QCOMPARE(sheet.filmStock().colorBalance, RKFilmStock::ColorBalance::infrared);
        choose(sheet.form()->processPicker(), 1); // E-6 again: no change
        QCOMPARE(sheet.filmStock().colorBalance, RKFilmStock::ColorBalance::infrared);
        // This process leaves only black and white, so the balance is forced and its picker is
        // locked.
        choose(sheet.form()->processPicker(), 2); // Gelatin-silver
        QCOMPARE(sheet.filmStock().colorBalance, RKFilmStock::ColorBalance::blackWhite);
        QVERIFY(!sheet.form()->colorBalancePicker()->isEnabled());

        RKFilmStock odd = RKFilmStock::new_();
        odd.colorBalance = RKFilmStock::ColorBalance::daylight;
        FilmEditView opened(context(), odd, false);
        QTRY_COMPARE(opened.form()->processPicker()->count(), 4);
        QCOMPARE(opened.filmStock().colorBalance, RKFilmStock::ColorBalance::daylight);
        QVERIFY(!opened.saveButton()->isEnabled());
    }

    void filmSheetSavesAndRemoves()
    {
        const qint64 filmID = m_records->addFilmStock(QStringLiteral("Kodak"), QStringLiteral("Portra"), 400);
        FilmEditView sheet(context(), m_records->filmStock(filmID), false);
        // The speed is committed with Return before Save is clicked, unlike the plain text fields.
        typeAndCommitSpeed(sheet.form()->speedField(), QStringLiteral("800"));
        expectLine("Saved Kodak Portra to database");
        sheet.saveButton()->click();
        QCOMPARE(m_records->filmStock(filmID).speed, 800);

        const qint64 newID = m_records->addFilmStock(QString(), QString(), 100);
        FilmEditView fresh(context(), m_records->filmStock(newID), true);
        expectLine("Deleted   to database");
        // Calls reject directly, without a button, and the new film is deleted just the same.
        fresh.reject();
        QVERIFY(!stored<RKFilmStock>(newID));
    }

    // A blank make and a model are enough along with the focal length and aperture a new lens
    // comes with; a 0 in either number counts as missing.
    void lensSaveNeedsAFocalLengthAndAnAperture()
    {
        RKLens lens = RKLens::new_();
        lens.make = QStringLiteral(" ");
        lens.model = QStringLiteral("Holga");
        LensEditView sheet(context(), lens, false);
        QVERIFY(sheet.saveButton()->isEnabled());
        lens.minFocalLength = 0;
        LensEditView noFocalLength(context(), lens, false);
        QVERIFY(!noFocalLength.saveButton()->isEnabled());
        // Puts the focal length right again, so that only the aperture can hold Save back in the
        // next sheet.
        lens.minFocalLength = 60;
        lens.maxAperture = 0;
        LensEditView noAperture(context(), lens, false);
        QVERIFY(!noAperture.saveButton()->isEnabled());
        typeInto(noAperture.form()->maxApertureField()->textField(), QStringLiteral("8"));
        // Return commits the typed 8, and Save comes on only for a value the lens has taken over.
        QTest::keyClick(noAperture.form()->maxApertureField()->textField(), Qt::Key_Return);
        QVERIFY(noAperture.saveButton()->isEnabled());
    }

    void lensSheetListsCamerasAndRemovesANewLens()
    {
        const qint64 nikonID = m_records->addCamera(QStringLiteral("Nikon"), QStringLiteral("F3"));
        const qint64 upperID = m_records->addCamera(QStringLiteral("Leica"), QStringLiteral("M6"));
        const qint64 lowerID = m_records->addCamera(QStringLiteral("leica"), QStringLiteral("CL"));
        const qint64 lensID = m_records->addLens(QString(), QString());
        LensEditView sheet(context(), m_records->lens(lensID), true);
        QCOMPARE(sheet.tabs()->tabText(0), QStringLiteral("Lens"));
        QCOMPARE(sheet.tabs()->tabText(1), QStringLiteral("Cameras"));
        QTRY_VERIFY(sheet.cameraList()->toggle(nikonID));
        // Leica and leica are separate groups, with lower case last, the same order as in the lens
        // list.
        QCOMPARE(sheet.cameraList()->headers(),
            QStringList({ QStringLiteral("Leica"), QStringLiteral("Nikon"), QStringLiteral("leica") }));
        // The make is in the header, so the toggle shows the model alone.
        QCOMPARE(sheet.cameraList()->toggle(upperID)->text(), QStringLiteral("M6"));
        QVERIFY(sheet.cameraList()->toggle(lowerID));

        expectLine("Added Nikon F3 to  ");
        sheet.cameraList()->toggle(nikonID)->click();
        QCOMPARE(linkCount(), 1);
        QTest::ignoreMessage(QtInfoMsg, "Cancelled edit of lens, dismissing");
        expectLine("Deleted   from database");
        sheet.cancelButton()->click();
        QVERIFY(!stored<RKLens>(lensID));
        QCOMPARE(linkCount(), 0);
    }

private:
    // Not a slot, because Qt Test would treat private slots as test functions.
    static void typeAndCommitSpeed(QLineEdit* field, const QString& text)
    {
        typeInto(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(EditSheetTests)
#include "EditSheetTests.moc"
