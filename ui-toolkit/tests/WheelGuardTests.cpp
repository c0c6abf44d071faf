/*
 * Checks that turning the mouse wheel over a value control scrolls the surrounding area while the
 * control lacks the focus, and changes the control once it has it. Each test runs on a fresh form:
 * init builds and shows it, scrolls the controls into view and parks the focus in the text field,
 * and cleanup destroys it. The tests then turn the wheel and compare the controls' values and the
 * scroll bar's position with those from before.
 */
#include "WheelGuard.h"
#include "WheelTurn.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// A scroll area taller than its window, with a combo box, a spin box and a
// date control in the middle and a text field to hold the focus elsewhere.
struct ScrollingForm
{
    ScrollingForm()
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        // With 600 px above and below the controls in a 300 px high area, the bar can stand above
        // zero at the controls and still has room to move further down.
        layout->addSpacing(600);
        combo->addItems({ QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three") });
        // Index 1 of 0 to 2 leaves room on both sides, so a wheel turn that wrongly reached the
        // combo box would show in either direction.
        combo->setCurrentIndex(1);
        spin->setValue(5);
        date->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
        for (QWidget* control : { static_cast<QWidget*>(field), static_cast<QWidget*>(combo),
                 static_cast<QWidget*>(spin), static_cast<QWidget*>(date) })
            layout->addWidget(control);
        layout->addSpacing(600);
        // The area takes ownership of the content, which is already the parent of the four
        // controls through its layout. The form must therefore not delete them itself.
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(300, 300);
        // Comes last, when the controls are already descendants of the area, the only widget
        // handed over.
        WheelGuard::guardValueControls(&area);
    }

    QScrollArea area;
    QLineEdit* field = new QLineEdit;
    QComboBox* combo = new QComboBox;
    QSpinBox* spin = new QSpinBox;
    QDateTimeEdit* date = new QDateTimeEdit;
};

class WheelGuardTests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_form = std::make_unique<ScrollingForm>();
        m_form->area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_form->area));
        QApplication::setActiveWindow(&m_form->area);
        // Moves the bar off zero, which the scrolling test requires before it turns the wheel.
        m_form->area.ensureWidgetVisible(m_form->spin);
        m_form->field->setFocus();
        // The focus can arrive later through the event loop, so this waits for it rather than
        // checking once.
        QTRY_VERIFY(m_form->field->hasFocus());
    }

    void cleanup() { m_form.reset(); }

    void guardedControlsTakeNoWheelFocus()
    {
        // StrongFocus takes the focus by Tab and click, but not by the wheel as WheelFocus would.
        for (QWidget* control : { static_cast<QWidget*>(m_form->combo), static_cast<QWidget*>(m_form->spin),
                 static_cast<QWidget*>(m_form->date) })
            QCOMPARE(control->focusPolicy(), Qt::StrongFocus);
    }

    void anUnfocusedControlPassesTheWheelToTheScrollArea_data()
    {
        // The rows hold an index and not a pointer, because the table is filled before init runs
        // and each row gets a new form.
        QTest::addColumn<int>("control");
        QTest::newRow("combo box") << 0;
        QTest::newRow("spin box") << 1;
        QTest::newRow("date control") << 2;
    }

    void anUnfocusedControlPassesTheWheelToTheScrollArea()
    {
        QFETCH(int, control);
        const QList<QWidget*> controls { m_form->combo, m_form->spin, m_form->date };
        QWidget* target = controls.at(control);
        QScrollBar* bar = m_form->area.verticalScrollBar();
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);

        // One notch down would take the combo box from index 1 to 2 if it got the event; here the
        // bar's value must grow instead.
        turnWheel(target, -1);
        QCOMPARE(m_form->combo->currentIndex(), 1);
        QCOMPARE(m_form->spin->value(), 5);
        QCOMPARE(m_form->date->dateTime(), QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
        QVERIFY(bar->value() > scrolled);
        // The wheel gave it no focus either: the next turn scrolls again.
        QVERIFY(!target->hasFocus());
    }

    void aFocusedControlTakesTheWheel()
    {
        QScrollBar* bar = m_form->area.verticalScrollBar();
        const int scrolled = bar->value();
        m_form->combo->setFocus(Qt::TabFocusReason);
        turnWheel(m_form->combo, -1);
        QCOMPARE(m_form->combo->currentIndex(), 2);
        m_form->spin->setFocus(Qt::TabFocusReason);
        turnWheel(m_form->spin, 1);
        QCOMPARE(m_form->spin->value(), 6);
        m_form->date->setFocus(Qt::TabFocusReason);
        const QDateTime before = m_form->date->dateTime();
        turnWheel(m_form->date, 1);
        // How far a notch moves the date depends on the section being edited, so only a change is
        // checked.
        QVERIFY(m_form->date->dateTime() != before);
        // All three turns were used up by the controls, so none may have moved the bar.
        QCOMPARE(bar->value(), scrolled);
    }

    // A control given the focus by a click has it drawn as after Tab: the
    // style draws a combo box's focus only once the keyboard moved the focus
    // in the window.
    void aFocusedControlHasItsFocusDrawn()
    {
        // The attribute must start out unset, or the last check would pass without the click focus
        // having done anything.
        QVERIFY(!m_form->area.testAttribute(Qt::WA_KeyboardFocusChange));
        m_form->combo->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(m_form->combo->hasFocus());
        QVERIFY(m_form->area.testAttribute(Qt::WA_KeyboardFocusChange));
    }

    void guardingTwiceInstallsOneFilter()
    {
        // The form's constructor has already guarded the area once, so this is the second call.
        WheelGuard::guardValueControls(&m_form->area);
        QCOMPARE(
            m_form->combo->findChildren<QObject*>(QStringLiteral("wheelGuard"), Qt::FindDirectChildrenOnly)
                .size(),
            1);
    }

private:
    std::unique_ptr<ScrollingForm> m_form;
};

QTEST_MAIN(WheelGuardTests)
#include "WheelGuardTests.moc"
