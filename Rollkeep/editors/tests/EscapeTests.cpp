#include "ApertureField.h"
#include "CommittingLineEdit.h"
#include "EditorTestCase.h"
#include "FilmDatePicker.h"
#include "FilmEditView.h"
#include "FilmRollInspector.h"
#include "FilmStockForm.h"
#include "PhotoInspector.h"
#include "ShutterSpeedField.h"
#include "TimeIntervalPicker.h"
#include "WheelTurn.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

constexpr int waitLimit = 10000;

// A window around the page under test, with a text field of its own to take
// the focus; it counts the Escape presses that reach it, as a viewer window
// closes on one.
class EscapeWindow : public QWidget
{
public:
    explicit EscapeWindow(QWidget* page)
        : elsewhere(new QLineEdit)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(elsewhere);
        layout->addWidget(page);
    }

    QLineEdit* elsewhere;
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
        QWidget::keyPressEvent(event);
    }
};

} // namespace

// Escape in a field that commits when the focus leaves it: with an edit, the
// stored value comes back and nothing is written, neither then nor when the
// focus leaves; without one, the key goes on to the window, which closes a
// viewer or a dialog.
class EscapeTests : public EditorTestCase
{
    Q_OBJECT

private:
    // The window showing the field; a sheet is its own window.
    struct Case {
        std::unique_ptr<QWidget> window;
        EscapeWindow* recorder = nullptr;
        CommittingLineEdit* field = nullptr;
        QLineEdit* elsewhere = nullptr;
        // What the field is bound to, as stored (or held by the sheet).
        std::function<QVariant()> stored;
    };

    Case makeCase(const QString& kind)
    {
        Case made;
        const qint64 rollID = m_records->addRoll();
        m_records->updateRoll(rollID, [](FilmRoll& roll) {
            roll.aperture = 16;
            roll.captureDate = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
            roll.dateAdvance = 3600;
        });
        if (kind == u"film speed") {
            const qint64 filmID = m_records->addFilmStock(QStringLiteral("Ilford"), QStringLiteral("HP5"), 400);
            auto* sheet = new FilmEditView(context(), m_records->filmStock(filmID), false);
            made.window.reset(sheet);
            made.field = sheet->form()->speedField();
            made.elsewhere = sheet->form()->nameField();
            made.stored = [sheet] { return QVariant(sheet->filmStock().speed); };
            return made;
        }
        if (kind == u"photos' shutter speed") {
            const QList<qint64> photoIDs = m_records->addPhotos(rollID, { QStringLiteral("a"), QStringLiteral("b") });
            for (qint64 id : photoIDs)
                m_records->updatePhoto(id, [](FilmPhoto& photo) { photo.shutterSpeed = 1.0 / 125; });
            auto* inspector = new PhotoInspector(context(), m_records->photoMetadata(photoIDs));
            made.recorder = new EscapeWindow(inspector);
            made.field = qobject_cast<ShutterSpeedField*>(inspector->control(QStringLiteral("ShutterSpeedField")))
                             ->textField();
            made.stored = [this, photoIDs] {
                return QVariant(QVariantList { m_records->photo(photoIDs[0]).shutterSpeed.value_or(0),
                    m_records->photo(photoIDs[1]).shutterSpeed.value_or(0) });
            };
        } else {
            auto* inspector = new FilmRollInspector(context(), rollID);
            made.recorder = new EscapeWindow(inspector);
            if (!QTest::qWaitFor([inspector] { return inspector->currentRoll().has_value(); }, waitLimit))
                return made;
            if (kind == u"roll aperture") {
                made.field = qobject_cast<ApertureField*>(inspector->control(QStringLiteral("ApertureField")))
                                 ->textField();
                made.stored = [this, rollID] { return QVariant(m_records->roll(rollID).aperture.value_or(0)); };
            } else {
                made.field = inspector->dateAdvancePicker()->textField();
                made.stored = [this, rollID] { return QVariant(m_records->roll(rollID).dateAdvance.value_or(0)); };
            }
        }
        made.window.reset(made.recorder);
        made.elsewhere = made.recorder->elsewhere;
        return made;
    }

private Q_SLOTS:
    void escapeTakesAnEditBackAndOnlyThenReachesTheWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::newRow("roll aperture") << "roll aperture" << "f/16" << "22";
        QTest::newRow("photos' shutter speed") << "photos' shutter speed" << "1/125s" << "1/30";
        QTest::newRow("date-advance number") << "date advance" << "1" << "5";
        QTest::newRow("film speed in its sheet") << "film speed" << "400" << "800";
    }

    void escapeTakesAnEditBackAndOnlyThenReachesTheWindow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        Case under = makeCase(kind);
        QVERIFY(under.field);
        under.window->show();
        QApplication::setActiveWindow(under.window.get());
        QVERIFY(QTest::qWaitForWindowActive(under.window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(under.field->text(), shown, waitLimit);
        const QVariant before = under.stored();

        under.field->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(under.field->hasFocus());
        under.field->selectAll();
        QTest::keyClicks(under.field, typed);
        QCOMPARE(under.field->text(), typed);
        // A wheel passing over the field neither writes nor drops the edit.
        turnWheel(under.field, -1);
        QCOMPARE(under.field->text(), typed);
        QCOMPARE(under.stored(), before);

        QTest::keyClick(under.field, Qt::Key_Escape);
        QCOMPARE(under.field->text(), shown);
        QVERIFY(!under.field->isEdited());
        QCOMPARE(under.stored(), before);
        QVERIFY(under.window->isVisible());
        if (under.recorder)
            QCOMPARE(under.recorder->escapes, 0);

        // The focus leaving afterwards writes nothing either.
        under.elsewhere->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(!under.field->hasFocus());
        QCOMPARE(under.stored(), before);
        QCOMPARE(under.field->text(), shown);

        // Without an edit Escape is the window's: a sheet is cancelled.
        under.field->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(under.field->hasFocus());
        QTest::keyClick(under.field, Qt::Key_Escape);
        if (under.recorder) {
            QCOMPARE(under.recorder->escapes, 1);
        } else {
            QVERIFY(!under.window->isVisible());
            QCOMPARE(static_cast<QDialog*>(under.window.get())->result(), int(QDialog::Rejected));
        }
        QCOMPARE(under.stored(), before);
    }

    // The roll changed elsewhere while the user typed: Escape shows the value
    // stored now, not the one the field showed before the edit.
    void escapeShowsTheValueStoredMeanwhile()
    {
        const qint64 rollID = m_records->addRoll();
        m_records->updateRoll(rollID, [](FilmRoll& roll) { roll.aperture = 16; });
        auto* inspector = new FilmRollInspector(context(), rollID);
        EscapeWindow window(inspector);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY_WITH_TIMEOUT(inspector->currentRoll().has_value(), waitLimit);
        CommittingLineEdit* field
            = qobject_cast<ApertureField*>(inspector->control(QStringLiteral("ApertureField")))->textField();
        field->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(field->hasFocus());
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("22"));

        QSignalSpy shown(inspector, &FilmRollInspector::rollShown);
        m_records->updateRoll(rollID, [](FilmRoll& roll) { roll.aperture = 11; });
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), waitLimit);
        QCOMPARE(field->text(), QStringLiteral("22"));

        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(field->text(), QStringLiteral("f/11"));
        window.elsewhere->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(!field->hasFocus());
        QCOMPARE(m_records->roll(rollID).aperture, std::optional(11.0));
    }
};

QTEST_MAIN(EscapeTests)
#include "EscapeTests.moc"
