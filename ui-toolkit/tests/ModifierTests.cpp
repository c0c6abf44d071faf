/*
 * Drives widget modifiers and drawing effects and checks what the widgets show, what is written
 * back and which pixels are painted. In the toggle tests a click travels through a binding's
 * setter into an option set, and a refresh reads the set back through the getter. Layout and focus
 * tests first wait for a real window to be exposed or active, as sizes and states mean nothing
 * before that. Effect tests work out values from a progress figure, then paint on transparent
 * images and read single pixels.
 */
#include "OptionToggle.h"
#include "ViewModifiers.h"
#include "VisualEffect.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Each value is a single bit, so members combine without touching each other: colour with slide is
// 0x3, and adding pushed gives 0x7.
enum class Film { colour = 0x1, slide = 0x2, pushed = 0x4 };
Q_DECLARE_FLAGS(FilmFlags, Film)
Q_DECLARE_OPERATORS_FOR_FLAGS(FilmFlags)

// An option set owned by the caller, counting its writes.
struct OwnedSet {
    FilmFlags value;
    int writes = 0;
    // Both lambdas hold this set's address, so the set must stay in place and outlive its
    // bindings. The tests declare it before the toggles, which are therefore destroyed first.
    Binding<FilmFlags> binding()
    {
        return Binding<FilmFlags>([this] { return value; },
                                  [this](const FilmFlags& v) {
                                      value = v;
                                      // Counted even when the value stays the same, which is how a
                                      // redundant write can be told from none.
                                      ++writes;
                                  });
    }
};

} // namespace

class ModifierTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toggleSwitchesItsOwnMemberAndWritesBack()
    {
        OwnedSet set{Film::colour | Film::slide};
        std::unique_ptr<OptionToggle> colour(optionToggle(QStringLiteral("Colour"), Film::colour, set.binding()));
        std::unique_ptr<OptionToggle> pushed(optionToggle(QStringLiteral("Pushed"), Film::pushed, set.binding()));
        QVERIFY(colour->isChecked());
        QVERIFY(!pushed->isChecked());
        QCOMPARE(colour->text(), QStringLiteral("Colour"));

        // Takes colour out of 0x3 and must leave slide, 0x2, as it was.
        colour->click();
        QCOMPARE(set.value, FilmFlags(Film::slide));
        QCOMPARE(set.writes, 1);
        pushed->click();
        QCOMPARE(set.value, Film::slide | Film::pushed);
        // The set is now 0x6 and must become 0x7. A toggle working from the value it last saw,
        // 0x2, would lose pushed here.
        colour->click();
        QCOMPARE(set.value, Film::colour | Film::slide | Film::pushed);
        QCOMPARE(set.writes, 3);

        // Written back also when the member is already in the wanted state.
        optionBinding(Film::slide, set.binding()).set(true);
        QCOMPARE(set.writes, 4);
        QCOMPARE(set.value, Film::colour | Film::slide | Film::pushed);

        // This assignment bypasses the binding, so no toggle hears of it. The box is only right
        // again after refresh has read the set.
        set.value = {};
        colour->refresh();
        QVERIFY(!colour->isChecked());
    }

    void toggleWithLabelWidgetSwitchesOnLabelClick()
    {
        OwnedSet set{Film::colour};
        auto* label = new QLabel(QStringLiteral("Slide film"));
        std::unique_ptr<OptionToggle> slide(optionToggle(label, Film::slide, set.binding()));
        slide->show();
        QVERIFY(QTest::qWaitForWindowExposed(slide.get()));
        QVERIFY(label->x() > 0); // after the indicator
        QVERIFY(slide->sizeHint().width() >= label->sizeHint().width());
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(slide->isChecked());
        QCOMPARE(set.value, Film::colour | Film::slide);
        // Disabling the toggle disables the label inside it too. A click that still got through
        // would take slide out again and leave only colour.
        slide->setEnabled(false);
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(set.value, Film::colour | Film::slide);
    }

    void debugOnlyFalseDrawsNothingAndTakesNoRoom()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // With no margins or spacing, the full 200 pixels of height are there for the labels to
        // share.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* debug = new QLabel(QStringLiteral("debug"));
        // Makes leftover room show: if the hidden label kept its place, the other could be at most
        // 150 high instead of 200.
        debug->setMinimumHeight(50);
        auto* kept = new QLabel(QStringLiteral("kept"));
        kept->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        column->addWidget(debug);
        column->addWidget(kept);
        debugOnly(kept, true);
        debugOnly(debug, false);
        window.resize(100, 200);
        // Children of a window not yet shown all report themselves invisible, so the checks below
        // need it on screen.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!debug->isVisible());
        QVERIFY(kept->isVisible());
        QCOMPARE(kept->height(), 200);
    }

    void enabledWithOptional()
    {
        QLabel label;
        enabled(&label, std::optional<bool>(false));
        QVERIFY(!label.isEnabled());
        // An empty optional is not the same as one holding false. The label is disabled at this
        // point, so taking absent as true would show.
        enabled(&label, std::optional<bool>());
        QVERIFY(!label.isEnabled()); // absent leaves it as it was
        enabled(&label, true);
        QVERIFY(label.isEnabled());
    }

    void appActiveReportsLosingAndRegainingFocus()
    {
        QWidget window;
        window.show();
        // The application has to be active before the handlers are attached, so that the first
        // announcement below is a real change.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive, 5000);

        QList<bool> seen;
        int background = 0, foreground = 0;
        // Declared after the list and counters, so it is destroyed before the locals that the
        // handlers capture by reference.
        QObject context;
        onAppActive(&context, [&](bool active) { seen.append(active); });
        onBackground(&context, [&] { ++background; });
        onForeground(&context, [&] { ++foreground; });

        // The platform plugin of the tests never leaves the active state on
        // its own; announce the changes as the platform would.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden); // still not active: no report
        QCOMPARE(seen, QList<bool>({false}));
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(seen, QList<bool>({false, true}));
        // Going from inactive to hidden is one stay in the background, so two announcements count
        // once.
        QCOMPARE(background, 1);
        QCOMPARE(foreground, 1);
    }

    void effectValuesFromProgress()
    {
        const VisualEffect none;
        QCOMPARE(none.offsetLerp(0, 10, 0.5).offset(), QPointF(5, 5));
        QCOMPARE(none.opacityLerp(0, 1, 2).opacity(), 2.0); // not clamped
        // The expected values fit a path from 0 to 10 that passes 2 at halfway: a quarter is
        // midway between 0 and 2, giving 1, and three quarters is midway between 2 and 10, giving
        // 6.
        QCOMPARE(none.scaleEffectLerp(0, 10, 2, 0.25).scale(), 1.0);
        QCOMPARE(none.blurLerp(0, 10, 2, 0.75).blurRadius(), 6.0);
        QCOMPARE(none.opacityCurve(0, 0, 1, 0.5).opacity(), 0.5);
        // Each operation sets its own value and keeps the others.
        const VisualEffect both = none.offsetLerp(0, 4, 1).opacityLerp(1, 0, 0.5);
        QCOMPARE(both.offset(), QPointF(4, 4));
        QCOMPARE(both.opacity(), 0.5);
    }

    void effectPaintsOffsetAndBlurredContent()
    {
        auto drawSquare = [](QPainter& painter) { painter.fillRect(QRectF(10, 10, 10, 10), Qt::red); };
        QImage moved(40, 40, QImage::Format_ARGB32_Premultiplied);
        moved.fill(Qt::transparent);
        {
            // The block ends the painter before the image's pixels are read.
            QPainter painter(&moved);
            VisualEffect().offsetLerp(0, 10, 0.5).paint(painter, QRectF(0, 0, 40, 40), drawSquare);
        }
        // Half of 10 moves the square by 5 each way, from pixels 10 to 19 onto 15 to 24. So 16 is
        // covered and 11 is left empty.
        QCOMPARE(moved.pixelColor(16, 16), QColor(Qt::red));
        QCOMPARE(moved.pixelColor(11, 11).alpha(), 0);

        QImage blurred(40, 40, QImage::Format_ARGB32_Premultiplied);
        blurred.fill(Qt::transparent);
        {
            QPainter painter(&blurred);
            VisualEffect().blurLerp(0, 4, 1).paint(painter, QRectF(0, 0, 40, 40), drawSquare);
        }
        // Column 8 is two pixels left of the square and within the blur radius of 4. Row 15 is
        // mid-height, so it is the left edge that counts.
        const int edge = blurred.pixelColor(8, 15).alpha(); // just outside the square
        QVERIFY(edge > 0 && edge < 255);
        QVERIFY(blurred.pixelColor(15, 15).alpha() > edge);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its generated moc code has to be included after
// it.
QTEST_MAIN(ModifierTests)
#include "ModifierTests.moc"
