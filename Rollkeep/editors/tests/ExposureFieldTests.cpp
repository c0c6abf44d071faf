/*
 * Checks how the exposure fields turn typed text into numbers, when they commit, and which records
 * a commit changes. Parsing is tested by table through the static parse functions. The other tests
 * build a field from freshly read metadata, send keys to its line edit, then compare the text
 * shown and the values read back from the database. The base class gives each run an empty
 * catalogue, American English and f-stops, which the expected texts depend on. Tests in which the
 * focus leaves a field also need an active window around it.
 */
#include "ApertureField.h"
#include "CommittingLineEdit.h"
#include "EVField.h"
#include "EditorTestCase.h"
#include "FocalLengthField.h"
#include "LabelledView.h"
#include "ShutterSpeedField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

// QTest keeps the values of a data table by metatype; this lets an optional number be a column, so
// that a row can expect no value.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// A window holding the field under test and a second text field that takes
// the focus away from it.
class FieldWindow
{
public:
    // The layout makes both widgets children of m_window, which deletes them. A field put in here
    // therefore has to come from new and must not be deleted by the test.
    explicit FieldWindow(QWidget* field)
        : m_other(new QLineEdit)
    {
        auto* layout = new QVBoxLayout(&m_window);
        layout->addWidget(field);
        layout->addWidget(m_other);
        m_window.show();
        m_window.activateWindow();
    }

    // Activation comes from the window system after the constructor has returned. This runs the
    // event loop until it has happened or the wait times out; a test has to check it before it
    // relies on keyboard focus.
    bool isActive() { return QTest::qWaitForWindowActive(&m_window); }
    // Moving the focus is what makes an edited field commit without Return. Callers wait for
    // hasFocus() to become false before they look at the database.
    void focusElsewhere() { m_other->setFocus(Qt::TabFocusReason); }

private:
    QWidget m_window;
    QLineEdit* m_other;
};

// Types as the keyboard does, any characters at all (as an input method
// hands over a composed text).
void typeText(QWidget* field, const QString& text)
{
    // One press carries the whole text with no real key code, so characters that no key has, such
    // as U+2236, get through. sendEvent delivers it at once, and the text is in the field when
    // this returns.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
}

// Replaces the field's text and commits it. The events go straight to the widget, so the field
// needs neither a window nor the focus. With an empty text the field is just cleared before
// Return, which is how the tests ask for a value to be removed.
void typeAndReturn(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    if (!text.isEmpty())
        typeText(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Two empty values match, and an empty one never matches a number. Numbers may differ by less than
// 1e-9, since a value such as 1/250 comes from a division and need not equal the literal 0.004 to
// the last bit.
bool near(std::optional<double> value, std::optional<double> expected)
{
    if (!value || !expected)
        return value.has_value() == expected.has_value();
    return std::abs(*value - *expected) < 1e-9;
}

} // namespace

// QTest runs init() and cleanup() of the base class around each row of a data table as well as
// around each plain test, so a locale or record from one row does not reach the next.
class ExposureFieldTests : public EditorTestCase
{
    Q_OBJECT

private Q_SLOTS:
    // What each field reads from typed text, in English and in German. The
    // German rows show a decimal comma read as the dot form is, and the dot
    // form still working; no number is cut to a prefix.
    void parsing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("expected");
        // The expected result for text the field has to reject.
        const std::optional<double> none;
        QTest::newRow("f-stop") << "aperture" << "en_US" << "f/5.6" << std::optional(5.6);
        QTest::newRow("plain aperture") << "aperture" << "en_US" << "8" << std::optional(8.0);
        QTest::newRow("ratio") << "aperture" << "en_US" << "1\u22362.8" << std::optional(2.8);
        QTest::newRow("ratio with colon") << "aperture" << "en_US" << "1:4" << std::optional(4.0);
        // \U takes exactly eight hex digits, so this is the single character U+1D453 followed by
        // 2.8. It lies outside the 16-bit range and takes two QChars in a QString, which a parser
        // skipping one QChar would get wrong.
        QTest::newRow("fancy") << "aperture" << "en_US" << "\U0001D4532.8" << std::optional(2.8);
        QTest::newRow("zero aperture") << "aperture" << "en_US" << "0" << none;
        QTest::newRow("words") << "aperture" << "en_US" << "wide open" << none;
        QTest::newRow("German aperture") << "aperture" << "de_DE" << "2,8" << std::optional(2.8);
        QTest::newRow("German f-stop") << "aperture" << "de_DE" << "f/5,6" << std::optional(5.6);
        QTest::newRow("German ratio") << "aperture" << "de_DE" << "1\u22362,8" << std::optional(2.8);
        QTest::newRow("German, dot form") << "aperture" << "de_DE" << "2.8" << std::optional(2.8);
        QTest::newRow("focal length") << "focalLength" << "en_US" << "50mm" << std::optional(50.0);
        QTest::newRow("grouped focal length") << "focalLength" << "en_US" << "1,200mm" << std::optional(1200.0);
        QTest::newRow("German focal length") << "focalLength" << "de_DE" << "35,5mm" << std::optional(35.5);
        // Under the same German locale the dot groups digits here, giving 1200, and is a decimal
        // point in "2.8" above. A change to the number reading has to keep both rows.
        QTest::newRow("German grouped focal length") << "focalLength" << "de_DE" << "1.200mm"
                                                     << std::optional(1200.0);
        QTest::newRow("zero focal length") << "focalLength" << "en_US" << "0" << none;
        // The slash decides the unit: "1/250" is 1 divided by 250, or 0.004 seconds, while a bare
        // "250" in the next row is 250 whole seconds and not a denominator.
        QTest::newRow("fraction of a second") << "shutterSpeed" << "en_US" << "1/250" << std::optional(0.004);
        QTest::newRow("seconds") << "shutterSpeed" << "en_US" << "250" << std::optional(250.0);
        QTest::newRow("shown fraction") << "shutterSpeed" << "en_US" << "1/250s" << std::optional(0.004);
        QTest::newRow("German fraction") << "shutterSpeed" << "de_DE" << "1/2,5" << std::optional(0.4);
        QTest::newRow("German fraction, dot form") << "shutterSpeed" << "de_DE" << "1/2.5" << std::optional(0.4);
        QTest::newRow("German seconds") << "shutterSpeed" << "de_DE" << "0,5s" << std::optional(0.5);
        QTest::newRow("zero shutter speed") << "shutterSpeed" << "en_US" << "0" << none;
        QTest::newRow("exposure compensation") << "ev" << "en_US" << "+1.5" << std::optional(1.5);
        QTest::newRow("negative compensation") << "ev" << "en_US" << "-0.5" << std::optional(-0.5);
        // Zero is a real compensation, whereas the three other fields reject it.
        QTest::newRow("zero compensation") << "ev" << "en_US" << "0" << std::optional(0.0);
        QTest::newRow("German compensation") << "ev" << "de_DE" << "+1,5" << std::optional(1.5);
        QTest::newRow("not a compensation") << "ev" << "en_US" << "one" << none;
    }

    void parsing()
    {
        QFETCH(QString, field);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(std::optional<double>, expected);
        // parse() takes no locale argument and follows the default one, so this has to be set
        // before the call. cleanup() sets the C locale again afterwards.
        QLocale::setDefault(QLocale(locale));
        std::optional<double> parsed;
        if (field == u"aperture")
            parsed = ApertureField::parse(text);
        else if (field == u"focalLength")
            parsed = FocalLengthField::parse(text);
        else if (field == u"shutterSpeed")
            parsed = ShutterSpeedField::parse(text);
        else
            parsed = EVField::parse(text);
        // On failure the message prints -1 when the text gave no number; the comparison itself
        // still tells an empty result from a number.
        QVERIFY2(near(parsed, expected), qPrintable(QStringLiteral("%1 read as %2").arg(text).arg(parsed.value_or(-1))));
    }

    // Every aperture notation reads back what it shows, in both locales.
    void aperturesReadWhatTheyShow()
    {
        // Formatting and parsing both run under the locale set here, giving ten round trips for
        // each style. The f-numbers have at most one decimal, so showing them loses nothing;
        // 2.8284 is shown as 2.8 and would not come back.
        for (const char* locale : { "en_US", "de_DE" }) {
            QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
            for (ApertureFormat::Style style : ApertureFormat::allStyles()) {
                for (double fNumber : { 1.4, 2.8, 5.6, 11.0, 22.0 }) {
                    const QString shown = ApertureFormat(style).format(fNumber);
                    QVERIFY2(near(ApertureField::parse(shown), fNumber), qPrintable(shown));
                }
            }
        }
    }

    void returnCommitsTheTypedValue()
    {
        // The new roll has no aperture, so the field starts empty. Return then has to do two
        // things: store 5.6 and put the text in its shown form.
        const qint64 rollID = m_records->addRoll();
        ApertureField field(context(), m_records->rollMetadata(rollID));
        QCOMPARE(field.textField()->text(), QString());
        typeAndReturn(field.textField(), QStringLiteral("f/5.6"));
        QCOMPARE(m_records->roll(rollID).aperture, std::optional(5.6));
        QCOMPARE(field.textField()->text(), QStringLiteral("f/5.6"));

        // Empty text is a valid entry for an aperture and clears the column to no value, unlike
        // "0", which is rejected.
        typeAndReturn(field.textField(), QString());
        QCOMPARE(m_records->roll(rollID).aperture, std::nullopt);
        QCOMPARE(field.textField()->text(), QString());
    }

    // Text that does not parse, and "0", leave the value and show it again.
    void rejectedTextShowsTheValueAgain()
    {
        const qint64 rollID = m_records->addRoll();
        m_records->updateRoll(rollID, [](FilmRoll& roll) { roll.aperture = 4; });
        ApertureField field(context(), m_records->rollMetadata(rollID));
        QCOMPARE(field.textField()->text(), QStringLiteral("f/4"));
        // Both texts run against the same field, so the second also shows that a rejected entry
        // leaves the field usable. The stored value is read as well, since restoring the text
        // alone would not prove that nothing was written.
        for (const QString& text : { QStringLiteral("0"), QStringLiteral("open") }) {
            typeAndReturn(field.textField(), text);
            QCOMPARE(field.textField()->text(), QStringLiteral("f/4"));
            QCOMPARE(m_records->roll(rollID).aperture, std::optional(4.0));
        }
    }

    // A roll is one record: Return, or the value shown typed again, keeps a
    // value shown rounded (5.66 as "f/5.6") as stored; another value is
    // written.
    void aRollKeepsItsValueWhenTheValueShownIsCommitted()
    {
        const qint64 rollID = m_records->addRoll();
        m_records->updateRoll(rollID, [](FilmRoll& roll) { roll.aperture = 5.66; });
        ApertureField field(context(), m_records->rollMetadata(rollID));
        QCOMPARE(field.textField()->text(), QStringLiteral("f/5.6"));
        // Nothing has been typed yet, so this Return commits the text as shown. Writing the parsed
        // text would turn 5.66 into 5.6 and lose the stored digits.
        QTest::keyClick(field.textField(), Qt::Key_Return);
        QCOMPARE(m_records->roll(rollID).aperture, std::optional(5.66));
        typeAndReturn(field.textField(), QStringLiteral("5.6"));
        QCOMPARE(m_records->roll(rollID).aperture, std::optional(5.66));
        QCOMPARE(field.textField()->text(), QStringLiteral("f/5.6"));
        // 5.7 is nearer to 5.66 than 5.6 is, yet it is written and 5.6 is not: closeness to the
        // stored number does not decide, the value shown does.
        typeAndReturn(field.textField(), QStringLiteral("5.7"));
        QCOMPARE(m_records->roll(rollID).aperture, std::optional(5.7));
    }

    void leavingTheFieldCommitsOnlyAnEdit()
    {
        const qint64 rollID = m_records->addRoll();
        const QList<qint64> photoIDs = m_records->addPhotos(rollID, { QStringLiteral("a"), QStringLiteral("b") });
        m_records->updatePhoto(photoIDs[0], [](FilmPhoto& photo) { photo.aperture = 2.8; });
        m_records->updatePhoto(photoIDs[1], [](FilmPhoto& photo) { photo.aperture = 8; });
        // With differing photos the field shows the first one's aperture, f/2.8. A commit on every
        // loss of focus would write that 2.8 over the second photo's 8, which the first half of
        // this test guards against.
        auto* field = new ApertureField(context(), m_records->photoMetadata(photoIDs));
        FieldWindow window(field);
        QVERIFY(window.isActive());
        QCOMPARE(field->textField()->text(), QStringLiteral("f/2.8"));

        // In and out without typing: both photos keep their own apertures.
        field->textField()->setFocus(Qt::MouseFocusReason);
        // Focus changes may need the event loop to run, so the test retries until the change is
        // there instead of checking once.
        QTRY_VERIFY(field->textField()->hasFocus());
        window.focusElsewhere();
        QTRY_VERIFY(!field->textField()->hasFocus());
        QCOMPARE(m_records->photo(photoIDs[0]).aperture, std::optional(2.8));
        QCOMPARE(m_records->photo(photoIDs[1]).aperture, std::optional(8.0));

        // In, type, out: one value for both.
        field->textField()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(field->textField()->hasFocus());
        // Selecting first makes the typed 11 replace "f/2.8"; otherwise it would be inserted into
        // that text. No Return follows, so the loss of focus alone has to commit.
        field->textField()->selectAll();
        typeText(field->textField(), QStringLiteral("11"));
        window.focusElsewhere();
        QTRY_VERIFY(!field->textField()->hasFocus());
        QCOMPARE(m_records->photo(photoIDs[0]).aperture, std::optional(11.0));
        QCOMPARE(m_records->photo(photoIDs[1]).aperture, std::optional(11.0));
    }

    // What the field shows is what the selected photos get: a committed
    // value is written to every photo that does not hold it already, and a
    // photo whose stored value is shown as that value (f/2.8 for 2.8284)
    // keeps its own digits. Return commits the text as it stands; leaving
    // commits a text other than the one shown, or the one shown typed anew.
    void aCommittedValueGoesToEveryPhotoNotShowingIt_data()
    {
        QTest::addColumn<QList<double>>("stored");
        // The keys are steps played in order: "selectAll" selects the text, an empty string is one
        // Backspace, and anything else is typed as it stands. An empty list leaves the text
        // untouched.
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("byReturn");
        QTest::addColumn<QList<double>>("expected");
        const QString all = QStringLiteral("selectAll");
        const QList<double> differing { 2.8284, 8 };
        // The field shows "f/2.8" for the first photo's 2.8284. Committing it means 2.8: the first
        // photo already shows that and keeps 2.8284, while the second, at 8, is written as 2.8.
        QTest::newRow("differing, the shown value typed again, Return")
            << differing << QStringList { all, QStringLiteral("f/2.8") } << true << QList<double> { 2.8284, 2.8 };
        // Typed anew, the value shown is the user's choice for every photo.
        QTest::newRow("differing, the shown text typed again, then out")
            << differing << QStringList { all, QStringLiteral("f/2.8") } << false << QList<double> { 2.8284, 2.8 };
        QTest::newRow("equal, the shown text typed again, then out")
            << QList<double> { 8, 8 } << QStringList { all, QStringLiteral("f/8") } << false << QList<double> { 8, 8 };
        QTest::newRow("equal, the shown value in other digits, then out")
            << QList<double> { 8, 8 } << QStringList { all, QStringLiteral("8.0") } << false << QList<double> { 8, 8 };
        // Return counts as a choice even with nothing typed, so the second photo still goes from 8
        // to 2.8. Merely leaving the untouched field would write nothing.
        QTest::newRow("differing, Return on the text shown")
            << differing << QStringList() << true << QList<double> { 2.8284, 2.8 };
        // The text goes from "f/2.8" to "f/2.81" and back. It has been edited, but it ends as the
        // text shown without being typed anew, so leaving must not treat it as a choice.
        QTest::newRow("differing, a digit typed and taken back, then out, writes nothing")
            << differing << QStringList { QStringLiteral("1"), QString() } << false << differing;
        QTest::newRow("differing, the shown value in other digits, then out")
            << differing << QStringList { all, QStringLiteral("2.8") } << false << QList<double> { 2.8284, 2.8 };
        QTest::newRow("differing, the shown number in other digits, Return")
            << differing << QStringList { all, QStringLiteral("2.80") } << true << QList<double> { 2.8284, 2.8 };
        // Neither photo shows f/4, so both are written and the first loses its 2.8284.
        QTest::newRow("differing, another value, then out")
            << differing << QStringList { all, QStringLiteral("4") } << false << QList<double> { 4, 4 };
        QTest::newRow("equal, Return on the text shown")
            << QList<double> { 8, 8 } << QStringList() << true << QList<double> { 8, 8 };
        QTest::newRow("equal, another value, Return")
            << QList<double> { 8, 8 } << QStringList { all, QStringLiteral("11") } << true << QList<double> { 11, 11 };
        // The photos differ in storage, but each is shown as 2.8, so neither is written and both
        // keep their digits.
        QTest::newRow("rounded alike, the shown value typed again, Return")
            << QList<double> { 2.8284, 2.83 } << QStringList { all, QStringLiteral("2.8") } << true
            << QList<double> { 2.8284, 2.83 };
        QTest::newRow("one photo, rounded, Return on the text shown")
            << QList<double> { 2.8284 } << QStringList() << true << QList<double> { 2.8284 };
        QTest::newRow("one photo, rounded, the shown value typed again, then out")
            << QList<double> { 2.8284 } << QStringList { all, QStringLiteral("f/2.8") } << false
            << QList<double> { 2.8284 };
        QTest::newRow("one photo, rounded, another value, Return")
            << QList<double> { 2.8284 } << QStringList { all, QStringLiteral("2.9") } << true << QList<double> { 2.9 };
    }

    void aCommittedValueGoesToEveryPhotoNotShowingIt()
    {
        QFETCH(QList<double>, stored);
        QFETCH(QStringList, keys);
        QFETCH(bool, byReturn);
        QFETCH(QList<double>, expected);
        const qint64 rollID = m_records->addRoll();
        QStringList names;
        for (qsizetype index = 0; index < stored.size(); ++index)
            names << QStringLiteral("frame%1").arg(index + 1);
        const QList<qint64> photoIDs = m_records->addPhotos(rollID, names);
        // Photos and apertures are paired by index, which relies on addPhotos() returning the ids
        // in the order of the names.
        for (qsizetype index = 0; index < stored.size(); ++index)
            m_records->updatePhoto(photoIDs[index], [&](FilmPhoto& photo) { photo.aperture = stored[index]; });
        auto* field = new ApertureField(context(), m_records->photoMetadata(photoIDs));
        FieldWindow window(field);
        QVERIFY(window.isActive());
        CommittingLineEdit* text = field->textField();

        // The spy starts after the set-up writes, so what it records comes from the field's commit
        // and not from the records made above.
        QSignalSpy changes(&m_records->queue(), &DatabaseQueue::rowsChanged);
        text->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(text->hasFocus());
        // Puts the cursor behind the last character without selecting, so that a row beginning
        // with "1" appends it and Backspace removes that same digit.
        text->end(false);
        for (const QString& key : keys) {
            if (key == QStringLiteral("selectAll"))
                text->selectAll();
            else if (key.isEmpty())
                QTest::keyClick(text, Qt::Key_Backspace);
            else
                typeText(text, key);
        }
        if (byReturn)
            QTest::keyClick(text, Qt::Key_Return);
        // The focus leaves in the Return rows too. There it comes after the commit, and the
        // results below must still hold, so leaving may not change what Return has done.
        window.focusElsewhere();
        QTRY_VERIFY(!text->hasFocus());

        for (qsizetype index = 0; index < photoIDs.size(); ++index)
            QCOMPARE(m_records->photo(photoIDs[index]).aperture, std::optional(expected[index]));
        // Nothing to change is no write at all.
        QCOMPARE(changes.isEmpty(), expected == stored);
        // The field goes on showing the first photo's value in its usual form: "f/2.8" whether
        // that photo holds 2.8284 or 2.8, and "f/8" after "8.0" was typed.
        QCOMPARE(text->text(), ApertureFormat(ApertureFormat::Style::fStop).format(expected[0]));
    }

    // A photo without a value of its own shows its roll's; a value committed
    // for it and other photos becomes its own, so that it keeps what the user
    // typed when the roll's value changes later. So for every field that
    // commits to several photos.
    void aPhotoShowingItsRollsValueTakesTheCommittedValue_data()
    {
        // In each row the typed text means the roll's value, for example "1/250" for 0.004. The
        // first photo thus shows the committed value already, but by way of its roll and not from
        // its own column.
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("rollValue");
        QTest::addColumn<double>("otherValue");
        QTest::addColumn<QString>("typed");
        QTest::newRow("aperture") << "aperture" << 8.0 << 5.6 << "8";
        QTest::newRow("shutter speed") << "shutterSpeed" << 0.004 << 0.008 << "1/250";
        QTest::newRow("focal length") << "focalLength" << 50.0 << 35.0 << "50";
    }

    void aPhotoShowingItsRollsValueTakesTheCommittedValue()
    {
        QFETCH(QString, column);
        QFETCH(double, rollValue);
        QFETCH(double, otherValue);
        QFETCH(QString, typed);
        // Picks the column under test from a roll, a photo or photo metadata, which share these
        // member names. It returns a reference into the record; for a temporary that reference
        // ends with the full expression, so the calls below hand it straight to near(), which
        // copies the value.
        const auto own = [&](auto&& record) -> std::optional<double>& {
            if (column == u"aperture")
                return record.aperture;
            if (column == u"shutterSpeed")
                return record.shutterSpeed;
            return record.focalLength;
        };
        const qint64 rollID = m_records->addRoll();
        m_records->updateRoll(rollID, [&](FilmRoll& roll) { own(roll) = rollValue; });
        const QList<qint64> photoIDs = m_records->addPhotos(rollID, { QStringLiteral("a"), QStringLiteral("b") });
        m_records->updatePhoto(photoIDs[1], [&](FilmPhoto& photo) { own(photo) = otherValue; });
        // Reads the photos afresh at each call, so a field made after later updates starts from
        // the values stored by then.
        const auto makeField = [&]() -> std::unique_ptr<ExposureValueField> {
            const PhotoSelection photos = m_records->photoMetadata(photoIDs);
            if (column == u"aperture")
                return std::make_unique<ApertureField>(context(), photos);
            if (column == u"shutterSpeed")
                return std::make_unique<ShutterSpeedField>(context(), photos);
            return std::make_unique<FocalLengthField>(context(), photos);
        };
        std::unique_ptr<ExposureValueField> field = makeField();

        // Typed and Return, the roll's value shown before.
        const QString shown = field->textField()->text();
        // The first photo has no value of its own, so text in the field here shows that it took
        // the roll's.
        QVERIFY(!shown.isEmpty());
        typeAndReturn(field->textField(), typed);
        QVERIFY(near(own(m_records->photo(photoIDs[0])), rollValue));
        QVERIFY(near(own(m_records->photo(photoIDs[1])), rollValue));

        // Doubling the roll's value, such as 8 to 16 for the aperture, tells the two cases apart:
        // a photo still relying on its roll would now read 16, while one with its own value stays
        // at 8.
        m_records->updateRoll(rollID, [&](FilmRoll& roll) { own(roll) = 2 * rollValue; });
        QVERIFY(near(own(m_records->photoMetadata(photoIDs[0])), rollValue));

        // Return on the text shown gives it as well.
        m_records->updatePhoto(photoIDs[0], [&](FilmPhoto& photo) { own(photo) = std::nullopt; });
        // With its own value gone the first photo shows the doubled value, 16 in the aperture row,
        // and the second still holds 8. Return without typing has to store 16 in both.
        field = makeField();
        QTest::keyClick(field->textField(), Qt::Key_Return);
        QVERIFY(near(own(m_records->photo(photoIDs[0])), 2 * rollValue));
        QVERIFY(near(own(m_records->photo(photoIDs[1])), 2 * rollValue));
    }

    // A photo's own column is cleared, after which it shows its roll's value;
    // a roll write changes only the roll.
    void photoAndRollColumnsStaySeparate()
    {
        const qint64 rollID = m_records->addRoll();
        const QList<qint64> photoIDs = m_records->addPhotos(rollID, { QStringLiteral("a"), QStringLiteral("b") });
        m_records->updatePhoto(photoIDs[0], [](FilmPhoto& photo) { photo.focalLength = 35; });

        FocalLengthField rollField(context(), m_records->rollMetadata(rollID));
        typeAndReturn(rollField.textField(), QStringLiteral("50"));
        QCOMPARE(m_records->roll(rollID).focalLength, std::optional(50.0));
        QCOMPARE(m_records->photo(photoIDs[0]).focalLength, std::optional(35.0));
        // The second photo's own column stays empty after the roll write. Its metadata on the next
        // line reads 50 because the roll's value is filled in on reading, not copied into the
        // photo.
        QCOMPARE(m_records->photo(photoIDs[1]).focalLength, std::nullopt);
        QCOMPARE(m_records->photoMetadata(photoIDs[1]).focalLength, std::optional(50.0));

        FocalLengthField photoField(context(), m_records->photoMetadata(photoIDs[0]));
        QCOMPARE(photoField.textField()->text(), QStringLiteral("35mm"));
        // Clearing removes the photo's 35 and uncovers the roll's 50. The roll is checked last, as
        // a clear that reached it would take the value from its other photos too.
        typeAndReturn(photoField.textField(), QString());
        QCOMPARE(m_records->photo(photoIDs[0]).focalLength, std::nullopt);
        QCOMPARE(m_records->photoMetadata(photoIDs[0]).focalLength, std::optional(50.0));
        QCOMPARE(m_records->roll(rollID).focalLength, std::optional(50.0));
    }

    void shutterSpeedReadsFractionsAndSeconds()
    {
        const qint64 rollID = m_records->addRoll();
        ShutterSpeedField field(context(), m_records->rollMetadata(rollID));
        // The shown text gains an "s" but keeps the fraction: 0.004 reads "1/250s". The result is
        // compared with near() because it comes from a division, while the 250 below is typed
        // whole and compared exactly.
        typeAndReturn(field.textField(), QStringLiteral("1/250"));
        QVERIFY(near(m_records->roll(rollID).shutterSpeed, 0.004));
        QCOMPARE(field.textField()->text(), QStringLiteral("1/250s"));
        typeAndReturn(field.textField(), QStringLiteral("250"));
        QCOMPARE(m_records->roll(rollID).shutterSpeed, std::optional(250.0));
        QCOMPARE(field.textField()->text(), QStringLiteral("250s"));
    }

    void exposureCompensationKeepsItsValueOnEmptyText()
    {
        const qint64 rollID = m_records->addRoll();
        EVField field(context(), m_records->rollMetadata(rollID));
        // The compensation is a plain number in the roll, not an optional, so a new roll shows "0"
        // and not an empty field. Empty text has no value to stand for and is treated as rejected:
        // 1.5 stays and "+1.5" is shown again, with the sign that positive values get.
        QCOMPARE(field.textField()->text(), QStringLiteral("0"));
        typeAndReturn(field.textField(), QStringLiteral("1.5"));
        QCOMPARE(m_records->roll(rollID).exposureCompensation, 1.5);
        QCOMPARE(field.textField()->text(), QStringLiteral("+1.5"));
        typeAndReturn(field.textField(), QString());
        QCOMPARE(m_records->roll(rollID).exposureCompensation, 1.5);
        QCOMPARE(field.textField()->text(), QStringLiteral("+1.5"));
        typeAndReturn(field.textField(), QStringLiteral("-1"));
        QCOMPARE(m_records->roll(rollID).exposureCompensation, -1.0);
    }

    // The prompts are the lens's ranges with an en dash; a lens of one
    // aperture disables the aperture, a prime lens the focal length.
    void lensLimits()
    {
        const qint64 rollID = m_records->addRoll();
        const qint64 zoomID = m_records->addLens(QStringLiteral("Nikon"), QStringLiteral("Zoom"), 24, 70, 2.8, 22);
        // The two missing values make this lens fixed in both respects: no longest focal length,
        // so 50mm is its one length, and no smallest aperture, so f/1.8 is its one opening.
        const qint64 primeID
            = m_records->addLens(QStringLiteral("Nikon"), QStringLiteral("Prime"), 50, std::nullopt, 1.8, std::nullopt);

        m_records->updateRoll(rollID, [&](FilmRoll& roll) { roll.lensID = zoomID; });
        ApertureField zoomAperture(context(), m_records->rollMetadata(rollID));
        FocalLengthField zoomFocal(context(), m_records->rollMetadata(rollID));
        // The notation appears once for the whole range: "f/" before the first number, "mm" after
        // the last.
        QCOMPARE(zoomAperture.textField()->placeholderText(), QStringLiteral("f/2.8\u201322"));
        QCOMPARE(zoomFocal.textField()->placeholderText(), QStringLiteral("24\u201370mm"));
        QVERIFY(zoomAperture.textField()->isEnabled());
        QVERIFY(zoomFocal.textField()->isEnabled());

        m_records->updateRoll(rollID, [&](FilmRoll& roll) {
            roll.lensID = primeID;
            // The stored aperture is deliberately different from the lens's 1.8, so that the last
            // check on this field can tell which of the two it shows.
            roll.aperture = 4;
        });
        // New fields are built from metadata read after the lens change; the zoom fields above
        // were given the roll as it was before.
        ApertureField primeAperture(context(), m_records->rollMetadata(rollID));
        FocalLengthField primeFocal(context(), m_records->rollMetadata(rollID));
        QCOMPARE(primeAperture.textField()->placeholderText(), QStringLiteral("f/1.8"));
        QCOMPARE(primeFocal.textField()->placeholderText(), QStringLiteral("50mm"));
        QVERIFY(!primeAperture.textField()->isEnabled());
        QVERIFY(!primeFocal.textField()->isEnabled());
        // The caption stays enabled: the lens limit disables the text field, not the whole
        // labelled view.
        QVERIFY(primeAperture.labelledView()->caption()->isEnabled());
        // The disabled field says why; an open one has nothing to explain.
        const QString why = primeAperture.textField()->toolTip();
        QVERIFY2(why.contains(QStringLiteral("Prime")) && why.contains(QStringLiteral("fixed aperture")), qPrintable(why));
        QCOMPARE(zoomAperture.textField()->toolTip(), QString());
        // Disabled, it still shows the stored value, not the lens's.
        QCOMPARE(primeAperture.textField()->text(), QStringLiteral("f/4"));

        // Without any record there is no lens to set limits, so there is no prompt and both fields
        // stay open for typing.
        ApertureField noLens(context());
        FocalLengthField noLensFocal(context());
        QCOMPARE(noLens.textField()->placeholderText(), QString());
        QCOMPARE(noLensFocal.textField()->placeholderText(), QString());
        QVERIFY(noLens.textField()->isEnabled());
        QVERIFY(noLensFocal.textField()->isEnabled());
    }

    void apertureNotationFollowsTheSetting()
    {
        const qint64 rollID = m_records->addRoll();
        const qint64 lensID = m_records->addLens(QStringLiteral("Nikon"), QStringLiteral("Zoom"), 24, 70, 2.8, 22);
        m_records->updateRoll(rollID, [&](FilmRoll& roll) {
            roll.lensID = lensID;
            roll.aperture = 5.6;
        });
        ApertureField field(context(), m_records->rollMetadata(rollID));
        // The setting changes while the field exists, so the text and the prompt have to be
        // redrawn without the value being committed or the field rebuilt. The check that follows
        // retries, as the news may need the event loop.
        m_records->defaults().setApertureStyle(ApertureFormat::Style::ratio);
        QTRY_COMPARE(field.textField()->text(), QStringLiteral("1\u22365.6"));
        QCOMPARE(field.textField()->placeholderText(), QStringLiteral("1\u22362.8\u201322"));
        // Typing in the new notation stores the plain number 8; the style affects the text and not
        // the column.
        typeAndReturn(field.textField(), QStringLiteral("1\u22368"));
        QCOMPARE(m_records->roll(rollID).aperture, std::optional(8.0));
    }

    void fieldsWithNothingToWriteTo()
    {
        // Built with the context alone, the field has no record behind it. A commit is then kept
        // in the field itself, where localValue() returns it, and the text still takes its shown
        // form.
        ApertureField detached(context());
        typeAndReturn(detached.textField(), QStringLiteral("4"));
        QCOMPARE(detached.localValue(), std::optional(4.0));
        QCOMPARE(detached.textField()->text(), QStringLiteral("f/4"));

        const qint64 rollID = m_records->addRoll();
        const QList<qint64> photoIDs = m_records->addPhotos(rollID, { QStringLiteral("a") });
        // An empty selection differs from no record at all: the field has a selection, but no
        // photo in it to show or write. The photo added above is there to prove that a commit does
        // not reach it.
        ShutterSpeedField none(context(), QList<PhotoMetadata>());
        QCOMPARE(none.textField()->text(), QString());
        typeAndReturn(none.textField(), QStringLiteral("1/60"));
        QCOMPARE(m_records->photo(photoIDs[0]).shutterSpeed, std::nullopt);
    }

    // A German user sees and types decimal commas.
    void germanTyping()
    {
        // Replaces the American English set by init() before the fields are built, so that showing
        // and reading both use the comma: "2,8" is stored as 2.8 and shown as "f/2,8".
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const qint64 rollID = m_records->addRoll();
        ApertureField aperture(context(), m_records->rollMetadata(rollID));
        typeAndReturn(aperture.textField(), QStringLiteral("2,8"));
        QCOMPARE(m_records->roll(rollID).aperture, std::optional(2.8));
        QCOMPARE(aperture.textField()->text(), QStringLiteral("f/2,8"));
        ShutterSpeedField shutter(context(), m_records->rollMetadata(rollID));
        typeAndReturn(shutter.textField(), QStringLiteral("1/2,5"));
        // "1/2,5" is 1 divided by 2.5, so 0.4 seconds; stopping at the comma would give 1/2, or
        // 0.5.
        QVERIFY(near(m_records->roll(rollID).shutterSpeed, 0.4));
    }
};

// Creates the QApplication the widgets need and runs the test slots. The class is declared in a
// .cpp file, so its generated moc code has to be included below it.
QTEST_MAIN(ExposureFieldTests)
#include "ExposureFieldTests.moc"
