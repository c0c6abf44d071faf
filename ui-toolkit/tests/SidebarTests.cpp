/*
 * Builds sidebars, their buttons, symbols, placeholder texts and a sheet, and checks the results a
 * user would see. Size and position tests show the widget and wait for exposure first, because
 * layouts settle only then. Colour tests take most expected values from the palette, so they hold
 * under any desktop theme. The text test installs a translator for the whole application, gathers
 * its results and removes the translator again before comparing.
 */
#include "DismissSheet.h"
#include "ForegroundStyle.h"
#include "PlaceholderText.h"
#include "Sidebar.h"
#include "SidebarButton.h"
#include "SymbolIcon.h"
#include "TestTranslator.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// A format style of the kind the exposure fields pass.
struct ApertureLike {
    // Formatting a double with arg drops trailing zeros, so 2.8 gives f/2.8 and 4 gives f/4.
    QString format(double value) const { return QStringLiteral("f/%1").arg(value); }
};

// Finds horizontal lines at any depth below the widget, not just among its direct children.
QList<QFrame*> dividers(QWidget* widget)
{
    QList<QFrame*> lines;
    // Labels and list widgets are frames too, so the shape is what tells a divider from them.
    for (QFrame* frame : widget->findChildren<QFrame*>())
        if (frame->frameShape() == QFrame::HLine)
            lines.append(frame);
    return lines;
}

} // namespace

// A slot ending in _data is not a test itself: it fills the table for the slot of the same name,
// which then runs once for each row.
class SidebarTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bundledSymbolsDraw_data()
    {
        // The column's name and type must match the QFETCH in the test, or the fetch fails at run
        // time.
        QTest::addColumn<QString>("name");
        QTest::newRow("photo") << QStringLiteral("photo");
        QTest::newRow("plus") << QStringLiteral("plus");
        QTest::newRow("minus") << QStringLiteral("minus");
    }

    void bundledSymbolsDraw()
    {
        // The fallbacks for desktops whose theme lacks the symbol.
        QFETCH(QString, name);
        const QIcon icon(QStringLiteral(":/rollkeep/ui-toolkit/icons/%1.svg").arg(name));
        const QImage drawn = tintedPixmap(icon, QSize(16, 16), 1, Qt::red).toImage();
        // Counts pixels more than half opaque, so faint smoothed edges do not add to the figure.
        int painted = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                painted += drawn.pixelColor(x, y).alpha() > 128 ? 1 : 0;
        // A blank drawing would count 0 and a solid block 256. The two bounds rule out both.
        QVERIFY(painted > 4);
        QVERIFY(painted < 16 * 16);
    }

    void sidebarButtonKeepsItsSizeAndWholeRectClicks_data()
    {
        QTest::addColumn<QSize>("room");
        QTest::newRow("more room") << QSize(400, 120);
        // Smaller than the button's 29 by 24, to show that a tight window does not squeeze it.
        QTest::newRow("less room") << QSize(10, 10);
    }

    void sidebarButtonKeepsItsSizeAndWholeRectClicks()
    {
        QFETCH(QSize, room);
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        // Created without a parent; adding it to the layout hands it to the window, which deletes
        // it.
        auto* button = new SidebarButton(symbolIcon(Symbol::plus), QStringLiteral("Add"));
        row->addWidget(button);
        window.resize(room);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(button->size(), QSize(29, 24));

        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 1)); // a corner, beside the symbol
        QCOMPARE(clicks.count(), 1);
    }

    void sidebarButtonSymbolFollowsStateAndEnclosingEnabledFlag()
    {
        QWidget parent;
        auto* button = new SidebarButton(symbolIcon(Symbol::minus), QStringLiteral("Remove"),
                                          SidebarButtonStyle::sidebar(), &parent);
        // Copied while the button is still enabled, so that every expected colour below comes from
        // one and the same palette.
        const QPalette palette = button->palette();
        QCOMPARE(button->symbolColor(), foregroundColor(palette, ForegroundLevel::secondary));
        button->setDown(true);
        QCOMPARE(button->symbolColor(), foregroundColor(palette, ForegroundLevel::primary));
        // Only the parent is disabled, yet the button counts as disabled with it and its symbol
        // must turn tertiary.
        parent.setEnabled(false);
        QCOMPARE(button->symbolColor(), foregroundColor(palette, ForegroundLevel::tertiary));
        // A released button would be secondary if enabled. Being disabled decides, so the colour
        // must not change back.
        button->setDown(false);
        QCOMPARE(button->symbolColor(), foregroundColor(palette, ForegroundLevel::tertiary));
    }

    void sidebarButtonFormsDifferOnlyInFill()
    {
        SidebarButton plain(symbolIcon(Symbol::plus), QStringLiteral("Add"));
        SidebarButton red(symbolIcon(Symbol::plus), QStringLiteral("Add"), SidebarButtonStyle::sidebar(QColor(Qt::red)));
        QCOMPARE(plain.background().color(), plain.palette().color(QPalette::Window));
        QCOMPARE(red.background().color(), QColor(Qt::red));
        QCOMPARE(red.size(), plain.size());
        QCOMPARE(red.symbolColor(), plain.symbolColor());
        // Grabbing renders the widget without it having to be shown.
        const QImage drawn = red.grab().toImage();
        QCOMPARE(drawn.pixelColor(0, 0), QColor(Qt::red));
        // The arms of the plus cross in the middle, so that pixel carries the symbol's colour,
        // while the corner above shows bare fill.
        QVERIFY(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2) != QColor(Qt::red)); // the symbol
    }

    void sidebarDividerIsOptional_data()
    {
        QTest::addColumn<bool>("withDivider");
        QTest::newRow("with divider") << true;
        QTest::newRow("without divider") << false;
    }

    void sidebarDividerIsOptional()
    {
        QFETCH(bool, withDivider);
        auto* buttons = new QToolButton;
        buttons->setText(QStringLiteral("Add"));
        buttons->setIcon(symbolIcon(Symbol::plus));
        // The divider is there by default; leaving it out takes the constructor with a leading
        // false. The sidebar has no parent, so the pointer owns it.
        std::unique_ptr<Sidebar> sidebar(withDivider ? new Sidebar(new QListWidget, buttons)
                                                     : new Sidebar(false, new QListWidget, buttons));
        sidebar->resize(200, 400);
        sidebar->show();
        QVERIFY(QTest::qWaitForWindowExposed(sidebar.get()));
        QCOMPARE(dividers(sidebar.get()).size(), withDivider ? 1 : 0);
        // The bar sits at the foot, padded 8 at bottom and leading edge.
        QCOMPARE(buttons->x(), 8);
        // QRect's bottom is the last row inside the rectangle. In a sidebar 400 high the last row
        // is 399, and 8 of padding puts the button's bottom at 391, give or take one for rounding.
        QVERIFY(qAbs(buttons->geometry().bottom() - (sidebar->height() - 1 - 8)) <= 1);
        QCOMPARE(buttons->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // A plain QToolButton starts with this off, so the sidebar must have turned it on.
        QVERIFY(buttons->autoRaise());
    }

    void sidebarButtonsRunActionsAndDisableRemove()
    {
        int added = 0, removed = 0;
        QWidget enclosing;
        // The leading true disables removal from the start; adding is not affected by it.
        auto* buttons = new SidebarButtons(true, [&] { ++added; }, [&] { ++removed; }, &enclosing);
        QCOMPARE(buttons->addButton()->text(), QStringLiteral("Add"));
        QCOMPARE(buttons->removeButton()->text(), QStringLiteral("Remove"));
        QVERIFY(buttons->addButton()->isEnabled());
        QVERIFY(!buttons->removeButton()->isEnabled());
        buttons->addButton()->click();
        // Clicking a disabled button in code does nothing, so the removal count stays 0.
        buttons->removeButton()->click();
        QCOMPARE(added, 1);
        QCOMPARE(removed, 0);

        buttons->setRemoveDisabled(false);
        buttons->removeButton()->click();
        QCOMPARE(removed, 1);

        // Removal was enabled explicitly just above, but a disabled enclosing widget still
        // overrides that for both buttons.
        enclosing.setEnabled(false);
        QVERIFY(!buttons->addButton()->isEnabled());
        QVERIFY(!buttons->removeButton()->isEnabled());

        // Inside a sidebar's bar they show their symbols only.
        Sidebar sidebar(new QListWidget, new SidebarButtons(false, {}, {}));
        // The buttons sit inside the SidebarButtons widget, so they are looked up as its children.
        for (QToolButton* button : sidebar.buttons()->findChildren<QToolButton*>())
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }

    void joinedLinesPutsOneLineBreakBetween()
    {
        QCOMPARE(joinedLines(QStringLiteral("Aperture"), QStringLiteral("Shutter")), QStringLiteral("Aperture\nShutter"));
        // The break is kept even when the first text is empty, so the second text still lands on
        // the second line.
        QCOMPARE(joinedLines(QString(), QStringLiteral("Shutter")), QStringLiteral("\nShutter"));
    }

    void placeholderTexts()
    {
        // Both pairs have a translation that differs from the source, so a text looked up in the
        // table cannot be mistaken for one shown as written.
        TestTranslator translator({{QStringLiteral("None"), QStringLiteral("Aucun")},
                                   {QStringLiteral("Roll"), QStringLiteral("Pellicule")}});
        QCoreApplication::installTranslator(&translator);
        using namespace PlaceholderText;
        const QString verbatimEmpty = verbatim(QString(), QStringLiteral("None"));
        const QString verbatimAbsent = verbatim(std::nullopt, QStringLiteral("None"));
        const QString keyPresent = localizedKey(QStringLiteral("Roll"), QStringLiteral("None"));
        const QString keyAbsent = localizedKey(std::nullopt, QStringLiteral("None"));
        const QString formattedAbsent = formatted(std::optional<double>(), ApertureLike());
        const QString formattedPresent = formatted(std::optional<double>(2.8), ApertureLike());
        const QString placeholderAbsent = formatted(std::optional<double>(), QStringLiteral("None"), ApertureLike());
        const QString placeholderPresent = formatted(std::optional<double>(4), QStringLiteral("None"), ApertureLike());
        int calls = 0;
        // Unlike the aperture style, this one accepts the optional itself and could handle an
        // absent value. Its odd text and the call count would give away a call made without a
        // value.
        auto optionalFormat = [&](const std::optional<double>& value) {
            ++calls;
            return value ? QStringLiteral("%1 s").arg(*value) : QStringLiteral("never");
        };
        const QString optionalPresent = formatted(std::optional<double>(0.5), QStringLiteral("None"), optionalFormat);
        const QString optionalAbsent = formatted(std::optional<double>(), QStringLiteral("None"), optionalFormat);
        // A failed QCOMPARE returns from the test at once. With the comparisons after this line, a
        // failure cannot skip the removal.
        QCoreApplication::removeTranslator(&translator);

        QCOMPARE(verbatimEmpty, QString()); // present but empty: not the placeholder
        // The table does translate this word, so getting it back unchanged shows that a verbatim
        // placeholder is not looked up.
        QCOMPARE(verbatimAbsent, QStringLiteral("None"));
        QCOMPARE(keyPresent, QStringLiteral("Pellicule"));
        QCOMPARE(keyAbsent, QStringLiteral("Aucun"));
        QCOMPARE(formattedAbsent, QString());
        QCOMPARE(formattedPresent, QStringLiteral("f/2.8"));
        QCOMPARE(placeholderAbsent, QStringLiteral("Aucun"));
        QCOMPARE(placeholderPresent, QStringLiteral("f/4"));
        QCOMPARE(optionalPresent, QStringLiteral("0.5 s"));
        QCOMPARE(optionalAbsent, QStringLiteral("Aucun"));
        // Only the present value, 0.5, reached the formatter; the absent one went straight to the
        // placeholder.
        QCOMPARE(calls, 1);
    }

    void dismissSheetClosesWindowModalDialogWithoutActiveWindow()
    {
        QWidget main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto* sheet = new QDialog(&main);
        sheet->setWindowModality(Qt::WindowModal);
        auto* inside = new QLabel(QStringLiteral("content"), sheet);
        QSignalSpy finished(sheet, &QDialog::finished);
        sheet->open();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        // With no active window to go by, the sheet has to be found from the widget passed in.
        QApplication::setActiveWindow(nullptr);

        // Given a label within the sheet rather than the dialog itself, as content asking to be
        // closed would do.
        dismissSheet(inside);
        QVERIFY(!sheet->isVisible());
        // Merely hiding a QDialog does not emit finished, so one signal shows that it was properly
        // ended, and only once.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(sheet->result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(SidebarTests)
#include "SidebarTests.moc"
