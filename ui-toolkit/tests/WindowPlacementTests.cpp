/*
 * Checks that windows end up wholly on a screen, first with plain rectangles and then with real
 * windows. The table tests feed fitted and placed with made-up screens and compare exact results,
 * so they don't depend on the machine's display. The later tests save and restore real widgets
 * through WindowGeometry, on the primary screen. Rectangles given to placed are client areas; the
 * decorations are added around them to get the frame that has to fit.
 */
#include "ScreenFit.h"
#include "WindowGeometry.h"
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

// A laptop's 1366 x 768 screen under a 30 px panel, and a second screen to
// its right; decorations as a window manager draws them (a 20 px title bar).
const QRect laptop(0, 30, 1366, 738);
// Starts at x 1366, just where the laptop's area ends, so one frame can lie across both.
const QRect second(1366, 0, 1920, 1080);
// Left, top, right, bottom: a frame is 2 px wider and 21 px higher than its client. The largest
// client on the laptop is thus 1364 x 717, at (1, 50).
const QMargins decorations(1, 20, 1, 1);

} // namespace

class WindowPlacementTests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fittedMovesInBeforeItShrinks_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("fitted");
        // Covers y 30 up to 768 and must stay equal to the area written out in the test function.
        const QRect available(0, 30, 1024, 738);
        QTest::newRow("inside") << QRect(10, 40, 500, 400) << QRect(10, 40, 500, 400);
        // The bottom would be at 800, past 768, so the top moves to 768 - 300 = 468 and the size
        // stays.
        QTest::newRow("below the bottom edge") << QRect(100, 500, 600, 300) << QRect(100, 468, 600, 300);
        // Both axes move on their own: x to 1024 - 400 = 624, y down to 30.
        QTest::newRow("off to the right and above") << QRect(900, 0, 400, 300) << QRect(624, 30, 400, 300);
        QTest::newRow("larger than the area") << QRect(-50, 10, 1300, 900) << available;
        // Only the height is cut, from 800 to 738; x and the width already fit and stay.
        QTest::newRow("taller only") << QRect(200, 100, 300, 800) << QRect(200, 30, 300, 738);
    }

    void fittedMovesInBeforeItShrinks()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, fitted);
        QCOMPARE(WindowPlacement::fitted(frame, QRect(0, 30, 1024, 738)), fitted);
    }

    void placedKeepsTheWholeFrameOnAScreen_data()
    {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QRect>("placed");
        const QList<QRect> one{ laptop };
        const QList<QRect> two{ laptop, second };
        // The frame touches the panel and the left edge: a place saved there
        // comes back there, not a border's width further left each time.
        QTest::newRow("at the top left corner, as left") << QRect(1, 50, 1200, 697) << one << QRect(1, 50, 1200, 697);
        QTest::newRow("inside, as left") << QRect(83, 120, 1200, 560) << one << QRect(83, 120, 1200, 560);
        // The frame's top would be at 30 - 20 = 10, above the area, so the client moves down to
        // 50.
        QTest::newRow("client at the top, title bar above it") << QRect(83, 30, 1200, 600) << one << QRect(83, 50, 1200, 600);
        QTest::newRow("title bar above the screen") << QRect(83, 0, 1200, 600) << one << QRect(83, 50, 1200, 600);
        // The frame is 802 x 421. Its left edge goes to 0, so the client's x is 1; its top goes to
        // 768 - 421 = 347, so the client's y is 367.
        QTest::newRow("off to the left and below") << QRect(-300, 500, 800, 400) << one << QRect(1, 367, 800, 400);
        QTest::newRow("larger than the screen") << QRect(-40, -40, 1920, 1200) << one << QRect(1, 50, 1364, 717);
        QTest::newRow("taller than the screen") << QRect(300, 100, 600, 900) << one << QRect(300, 50, 600, 717);
        QTest::newRow("on the second screen, as left") << QRect(1500, 200, 1200, 760) << two << QRect(1500, 200, 1200, 760);
        // Of the frame's 1202 px width, 67 lie on the laptop and 1135 on the second screen, which
        // wins. The frame moves to x 1366 and the client to 1367.
        QTest::newRow("mostly on the second screen") << QRect(1300, 200, 1200, 760) << two << QRect(1367, 200, 1200, 760);
        // Here 967 of 1002 px lie on the laptop, so the frame goes back to 1366 - 1002 = 364 and
        // the client to 365.
        QTest::newRow("mostly on the first screen") << QRect(400, 200, 1000, 500) << two << QRect(365, 200, 1000, 500);
        QTest::newRow("second screen gone") << QRect(1500, 200, 1200, 600) << one << QRect(165, 167, 1200, 600);
        QTest::newRow("second screen gone, window larger than the first")
            << QRect(1500, 100, 1600, 900) << one << QRect(1, 50, 1364, 717);
        // With no overlap anywhere the first area is expected, and the frame lands in its bottom
        // right corner: 1366 - 402 = 964 and 768 - 321 = 447, before the margins.
        QTest::newRow("outside every screen") << QRect(5000, 5000, 400, 300) << two << QRect(965, 467, 400, 300);
    }

    void placedKeepsTheWholeFrameOnAScreen()
    {
        QFETCH(QRect, client);
        QFETCH(QList<QRect>, areas);
        QFETCH(QRect, placed);
        const QRect result = WindowPlacement::placed(client, decorations, areas);
        QCOMPARE(result, placed);
        const QRect frame = result.marginsAdded(decorations);
        // A single area has to hold the whole frame; lying across two of them doesn't count.
        QVERIFY(std::any_of(areas.begin(), areas.end(), [&frame](const QRect& area) { return area.contains(frame); }));
        // Placed once, the window stays: a restart changes nothing more.
        QCOMPARE(WindowPlacement::placed(result, decorations, areas), result);
    }

    void placedWithoutDecorations()
    {
        QCOMPARE(WindowPlacement::placed(QRect(83, 0, 800, 600), {}, { laptop }), QRect(83, 30, 800, 600));
        QCOMPARE(WindowPlacement::placed(QRect(83, 30, 800, 600), {}, { laptop }), QRect(83, 30, 800, 600));
    }

    // Saved and restored again and again, a window comes back where it was.
    void aSavedWindowComesBackWhereItWasLeft()
    {
        ScreenFit::install();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QByteArray saved;
        {
            QWidget window;
            window.resize(400, 300);
            window.show();
            // The margins are read only after this, since the window system may not report a frame
            // before the window is shown.
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Its frame against the top of the screen, a little way in from the left.
            const QMargins margins = ScreenFit::frameMargins(&window);
            // setGeometry takes the client area, so adding the left and top margins puts the
            // frame's corner 100 px in and at the very top.
            window.setGeometry(QRect(available.topLeft() + QPoint(100 + margins.left(), margins.top()), window.size()));
            saved = WindowGeometry::save(&window);
        }
        QRect first;
        // Each round restores what the round before saved, so an error of even one border's width
        // would add up and show against the first frame.
        for (int start = 0; start < 4; ++start) {
            QWidget window;
            QVERIFY(WindowGeometry::restore(&window, saved));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY2(available.contains(window.frameGeometry()), qPrintable(describe(window.frameGeometry())));
            if (start == 0)
                first = window.frameGeometry();
            QCOMPARE(window.frameGeometry(), first);
            saved = WindowGeometry::save(&window);
        }
        // The rounds only compare with one another; this ties the first of them to the place where
        // the window was left.
        QCOMPARE(first.topLeft(), available.topLeft() + QPoint(100, 0));
    }

    void restoreRefusesWhatItDidNotSave_data()
    {
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("text") << QByteArray("geometry");
        QWidget window;
        // Real saved state cut to ten bytes, so it starts like a valid one and can be refused only
        // for what is lacking.
        QTest::newRow("cut short") << WindowGeometry::save(&window).left(10);
    }

    void restoreRefusesWhatItDidNotSave()
    {
        QFETCH(QByteArray, saved);
        QWidget window;
        window.setGeometry(10, 20, 300, 200);
        QVERIFY(!WindowGeometry::restore(&window, saved));
        // A refused restore must also leave the window's geometry as it was.
        QCOMPARE(window.geometry(), QRect(10, 20, 300, 200));
    }

private:
    // Stands under plain private, not private slots, so the test runner doesn't take it for a
    // test.
    static QString describe(const QRect& rect)
    {
        return QStringLiteral("frame %1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
};

QTEST_MAIN(WindowPlacementTests)
#include "WindowPlacementTests.moc"
