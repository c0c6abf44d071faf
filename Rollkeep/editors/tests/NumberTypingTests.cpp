/*
 * Types numbers into the editors' fields under several locales and checks what is stored, what is
 * shown and what is refused. Each table row names a kind of field, a locale, a text and a way to
 * end the typing. makeField() builds the field over a known starting value and returns a function
 * that reads the stored value back. The test puts the field in a window beside a second line edit,
 * sends the keys through the application and compares the outcome. After a refusal it types once
 * more to see the message withdrawn.
 */
#include "ApertureField.h"
#include "CommittingLineEdit.h"
#include "EVField.h"
#include "EditorTestCase.h"
#include "FilmStockForm.h"
#include "FocalLengthField.h"
#include "ShutterSpeedField.h"
#include "TimeIntervalPicker.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

// Lets the test table hold an optional double as a column and QFETCH read it back. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Types as a keyboard of the text's script does: each character a key
// press and release, sent to the focused widget through the application.
void typeIntoFocus(const QString& text)
{
    // The focus widget is looked up for each character, so keys follow the focus if it moves, as
    // real ones would. A failed QVERIFY leaves only this helper, not the test that called it; the
    // failure is recorded all the same.
    for (const QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        // Qt's key codes for ASCII letters are those of the capitals, so "w" is sent as Key_W
        // while the text of the event keeps the small letter.
        QTest::sendKeyEvent(QTest::Click, focus, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

// Two missing values match, and a missing one never matches a number. The tolerance absorbs
// rounding in values such as 1/250.
bool near(std::optional<double> value, std::optional<double> expected)
{
    if (!value || !expected)
        return value.has_value() == expected.has_value();
    return std::abs(*value - *expected) < 1e-9;
}

QString describe(std::optional<double> value)
{
    return value ? QString::number(*value) : QStringLiteral("none");
}

} // namespace

// Every number field reads what it shows: typed in the locale's own digits
// and decimal separator, or in ASCII with ".", the value is stored and shown
// in the locale's form; a text that is no value is refused where the user
// sees it, and the old value stays. The keys go to the focused field through
// the application, and Return, Tab or a click elsewhere ends the typing.
class NumberTypingTests : public EditorTestCase
{
    Q_OBJECT

private:
    // A field on screen with the value it writes to.
    struct Field
    {
        QWidget* widget = nullptr;
        CommittingLineEdit* text = nullptr;
        std::function<std::optional<double>()> stored;
    };

    // These two are members because the bindings and the stored() functions made in makeField() go
    // on using them after it returns.
    std::optional<double> m_interval;
    RKFilmStock m_filmStock;

    // Builds the field for a kind; a kind not named below gives the film speed form. The widget
    // has no parent yet, so the caller must put it in a layout or otherwise take ownership.
    Field makeField(const QString& kind)
    {
        const qint64 rollID = m_records->addRoll();
        // The starting values are what a refused text must leave behind: an aperture of 8 is then
        // still shown as "f/8" and a compensation of 1 as "+1".
        m_records->updateRoll(rollID, [](FilmRoll& roll) {
            roll.aperture = 8;
            roll.shutterSpeed = 1.0 / 125;
            roll.focalLength = 50;
            roll.exposureCompensation = 1;
        });
        const FilmRollMetadata roll = m_records->rollMetadata(rollID);
        // Takes a pointer to an optional column and returns a function that fetches the roll each
        // time, so the test sees what was written to the record and not what the field holds.
        const auto rollValue = [this, rollID](std::optional<double> FilmRoll::*column) {
            return [this, rollID, column] { return m_records->roll(rollID).*column; };
        };
        if (kind == u"aperture") {
            auto* field = new ApertureField(context(), roll);
            return { field, field->textField(), rollValue(&FilmRoll::aperture) };
        }
        if (kind == u"shutter speed") {
            auto* field = new ShutterSpeedField(context(), roll);
            return { field, field->textField(), rollValue(&FilmRoll::shutterSpeed) };
        }
        if (kind == u"focal length") {
            auto* field = new FocalLengthField(context(), roll);
            return { field, field->textField(), rollValue(&FilmRoll::focalLength) };
        }
        if (kind == u"exposure compensation") {
            auto* field = new EVField(context(), roll);
            // This column does not go through rollValue(), which accepts optional columns only;
            // its value is wrapped in an optional here.
            return { field, field->textField(),
                [this, rollID] { return std::optional(m_records->roll(rollID).exposureCompensation); } };
        }
        if (kind == u"interval") {
            // The interval is stored in seconds and shown in hours: 3600 reads "1", and typing 1.5
            // stores 5400.
            m_interval = 3600;
            auto* picker = new TimeIntervalPicker(
                { [this] { return m_interval; }, [this](const std::optional<double>& v) { m_interval = v; } });
            return { picker, picker->textField(), [this] { return m_interval; } };
        }
        m_filmStock = RKFilmStock::new_();
        m_filmStock.speed = 100;
        auto* form = new FilmStockForm(
            { [this] { return m_filmStock; }, [this](const RKFilmStock& stock) { m_filmStock = stock; } }, {});
        // Converted to an optional double so that the speed can be compared like the other values.
        return { form, form->speedField(), [this] { return std::optional<double>(m_filmStock.speed); } };
    }

private Q_SLOTS:
    void aTypedNumberIsStoredOrRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ending");
        // The value stored afterwards; none where the text is refused and
        // the value before stays.
        QTest::addColumn<std::optional<double>>("expected");
        QTest::addColumn<QString>("shown");
        // Left without a value, it marks the rows whose text must be refused.
        const std::optional<double> refused;

        QTest::newRow("en_US aperture") << "aperture" << "en_US" << "5.6" << "Return" << std::optional(5.6) << "f/5.6";
        QTest::newRow("en_US aperture in words") << "aperture" << "en_US" << "wide" << "Tab" << refused << "f/8";
        // 1/250 is stored as 0.004 seconds; the unit is added when the value is shown.
        QTest::newRow("en_US shutter speed") << "shutter speed" << "en_US" << "1/250" << "click" << std::optional(0.004)
                                             << "1/250s";
        QTest::newRow("en_US exposure compensation, empty")
            << "exposure compensation" << "en_US" << "" << "Return" << refused << "+1";
        QTest::newRow("en_US film speed in words") << "film speed" << "en_US" << "fast" << "Return" << refused << "100";
        QTest::newRow("en_US interval in words") << "interval" << "en_US" << "soon" << "click" << refused << "1";

        // The comma is en_GB's grouping separator, and "5,6" groups nothing:
        // it could be 5.6 or a slip for 56, so it is refused, not guessed.
        QTest::newRow("en_GB aperture with a comma") << "aperture" << "en_GB" << "5,6" << "Return" << refused << "f/8";
        QTest::newRow("en_GB aperture with a comma, Tab") << "aperture" << "en_GB" << "5,6" << "Tab" << refused << "f/8";
        QTest::newRow("en_GB aperture") << "aperture" << "en_GB" << "5.6" << "Tab" << std::optional(5.6) << "f/5.6";
        // Here the comma is followed by three digits and so does group: "1,200" is 1200, and the
        // field shows it grouped again.
        QTest::newRow("en_GB grouped focal length")
            << "focal length" << "en_GB" << "1,200" << "click" << std::optional(1200.0) << "1,200mm";
        QTest::newRow("en_GB exposure compensation")
            << "exposure compensation" << "en_GB" << "-0.5" << "Tab" << std::optional(-0.5) << "-0.5";
        QTest::newRow("en_GB film speed") << "film speed" << "en_GB" << "400" << "Tab" << std::optional(400.0) << "400";
        QTest::newRow("en_GB interval") << "interval" << "en_GB" << "1.5" << "Return" << std::optional(5400.0) << "1.5";

        QTest::newRow("de_DE aperture") << "aperture" << "de_DE" << "5,6" << "Return" << std::optional(5.6) << "f/5,6";
        // The divisor may have a decimal: 1/2,5 is 0.4 seconds. The shown divisor is a whole
        // number, 2.5 rounded to 3, so the text is coarser than the stored value.
        QTest::newRow("de_DE shutter speed") << "shutter speed" << "de_DE" << "1/2,5" << "Tab" << std::optional(0.4)
                                             << "1/3s";
        QTest::newRow("de_DE focal length") << "focal length" << "de_DE" << "35,5" << "click" << std::optional(35.5)
                                            << "35,5mm";
        QTest::newRow("de_DE exposure compensation")
            << "exposure compensation" << "de_DE" << "-0,5" << "Return" << std::optional(-0.5) << "-0,5";
        // The full stop is the German grouping separator, so "1.600" is 1600 and not 1.6. Film
        // speeds are shown without grouping.
        QTest::newRow("de_DE grouped film speed")
            << "film speed" << "de_DE" << "1.600" << "click" << std::optional(1600.0) << "1600";
        QTest::newRow("de_DE interval") << "interval" << "de_DE" << "1,5" << "Tab" << std::optional(5400.0) << "1,5";
        QTest::newRow("de_DE aperture in words") << "aperture" << "de_DE" << "Blende" << "click" << refused << "f/8";

        // Arabic-Indic digits and the Arabic decimal separator, as shown (a
        // shutter speed's "1/" stays in ASCII digits).
        QTest::newRow("ar_EG aperture") << "aperture" << "ar_EG" << "٥٫٦" << "Return" << std::optional(5.6) << "f/٥٫٦";
        // The text the field itself shows, prefix included, must be accepted when typed back.
        QTest::newRow("ar_EG aperture as shown") << "aperture" << "ar_EG" << "f/٥٫٦" << "Tab" << std::optional(5.6)
                                                 << "f/٥٫٦";
        QTest::newRow("ar_EG aperture in ASCII") << "aperture" << "ar_EG" << "5.6" << "Return" << std::optional(5.6)
                                                 << "f/٥٫٦";
        QTest::newRow("ar_EG shutter speed") << "shutter speed" << "ar_EG" << "١/٢٥٠" << "click"
                                             << std::optional(0.004) << "1/٢٥٠s";
        QTest::newRow("ar_EG focal length") << "focal length" << "ar_EG" << "٣٥" << "Tab" << std::optional(35.0)
                                            << "٣٥mm";
        // Typed with a plain hyphen and no mark. The shown text starts with an invisible Arabic
        // letter mark, which the exact comparison needs.
        QTest::newRow("ar_EG exposure compensation")
            << "exposure compensation" << "ar_EG" << "-٠٫٥" << "Return" << std::optional(-0.5) << "\u061C-٠٫٥";
        QTest::newRow("ar_EG film speed") << "film speed" << "ar_EG" << "٤٠٠" << "click" << std::optional(400.0)
                                          << "٤٠٠";
        QTest::newRow("ar_EG interval") << "interval" << "ar_EG" << "١٫٥" << "Return" << std::optional(5400.0)
                                        << "١٫٥";
        QTest::newRow("ar_EG aperture in words") << "aperture" << "ar_EG" << "واسع" << "Return" << refused << "f/٨";

        // Persian digits differ from the Arabic ones, and its minus sign is
        // "−" behind a direction mark.
        QTest::newRow("fa_IR aperture") << "aperture" << "fa_IR" << "۵٫۶" << "Tab" << std::optional(5.6) << "f/۵٫۶";
        QTest::newRow("fa_IR shutter speed") << "shutter speed" << "fa_IR" << "۱/۲۵۰" << "Return"
                                             << std::optional(0.004) << "1/۲۵۰s";
        // The typed minus is the Persian one without the left-to-right mark that the shown text
        // carries in front.
        QTest::newRow("fa_IR exposure compensation")
            << "exposure compensation" << "fa_IR" << "−۰٫۵" << "click" << std::optional(-0.5) << "\u200E−۰٫۵";
        QTest::newRow("fa_IR film speed") << "film speed" << "fa_IR" << "۸۰۰" << "Return" << std::optional(800.0)
                                          << "۸۰۰";
        QTest::newRow("fa_IR interval") << "interval" << "fa_IR" << "۲" << "Tab" << std::optional(7200.0) << "۲";
    }

    void aTypedNumberIsStoredOrRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, ending);
        QFETCH(std::optional<double>, expected);
        QFETCH(QString, shown);
        // Set before the field is built, so that its first text is already in this locale's form.
        // Each row sets its own locale, as the default outlasts the test function.
        QLocale::setDefault(QLocale(locale));

        QWidget window;
        const Field field = makeField(kind);
        // Gives the focus somewhere to go when Tab or a click ends the typing.
        auto* elsewhere = new QLineEdit;
        auto* layout = new QVBoxLayout(&window);
        // The layout hands both widgets to the window, which deletes them at the end of the test.
        layout->addWidget(field.widget);
        layout->addWidget(elsewhere);
        window.show();
        // No widget has the application's focus until the window is active, and the keys are sent
        // to that widget.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Taken before a key is pressed, as the reference for a refused text.
        const std::optional<double> before = field.stored();
        const QString shownBefore = field.text->text();
        QSignalSpy refusals(field.text, &CommittingLineEdit::textRefused);

        field.text->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), field.text);
        // Selects the old text so that the first typed character replaces it. With nothing to
        // type, the selection has to be deleted with Backspace instead.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        typeIntoFocus(typed);
        // The characters must stand as typed until the edit is ended: none filtered out and
        // nothing reformatted on the way.
        QCOMPARE(field.text->text(), typed);
        if (ending == u"Return")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else if (ending == u"Tab")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        else
            QTest::mouseClick(elsewhere, Qt::LeftButton);
        // Tab and a click must take the focus away, and the value is checked only once that has
        // happened. Return is not required to move it.
        if (ending != u"Return")
            QTRY_VERIFY(!field.text->hasFocus());

        if (expected) {
            QVERIFY2(near(field.stored(), expected), qPrintable(describe(field.stored())));
            QVERIFY(refusals.isEmpty());
        } else {
            QVERIFY2(near(field.stored(), before), qPrintable(describe(field.stored())));
            // Makes sure that the row's expected text really is the one shown before typing.
            QCOMPARE(shownBefore, shown);
            // One refusal must be reported once, however the edit was ended.
            QCOMPARE(refusals.size(), 1);
            const QString message = refusals.first().first().toString();
            // The message has to quote what was typed and name the value that stays. The same
            // message must remain as the tool tip.
            QVERIFY2(message.contains(typed.simplified()) && message.contains(shown), qPrintable(message));
            QCOMPARE(field.text->toolTip(), message);
        }
        QCOMPARE(field.text->text(), shown);

        // The next edit takes the refusal back.
        if (!expected) {
            // After Tab or a click the focus is elsewhere, so it is brought back first.
            field.text->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), field.text);
            // The edit is not ended here: the first changed character must be enough to clear the
            // tool tip.
            typeIntoFocus(QStringLiteral("2"));
            QCOMPARE(field.text->toolTip(), QString());
        }
    }
};

QTEST_MAIN(NumberTypingTests)
#include "NumberTypingTests.moc"
