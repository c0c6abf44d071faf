/*
 * Checks the text, geometry, fonts and colours of the toolkit's form widgets: the bottom bar,
 * label columns and rows, captioned controls and the eliding label. Geometry tests build a widget,
 * show it and wait until it is exposed, since positions are only settled once the layout has run.
 * Several tests take their cases from a companion function with the _data suffix, which Qt Test
 * calls first to fill the table that QFETCH reads. Expected colours come from foregroundColor
 * applied to the palette in use, so they do not depend on the desktop theme.
 */
#include "BottomBar.h"
#include "ElidedLabel.h"
#include "FormLabel.h"
#include "ForegroundStyle.h"
#include "LabelledView.h"
#include "TestTranslator.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

class FormTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bottomBarTextFollowsSelectedCount_data()
    {
        // Column names and types must match the QFETCH calls, and the values streamed into a row
        // must have exactly the column's type, hence the qint64 casts.
        QTest::addColumn<qint64>("selected");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing selected") << qint64(0) << qint64(12) << QStringLiteral("12 photos");
        QTest::newRow("one selected") << qint64(1) << qint64(12) << QStringLiteral("some selected");
        // A total of 0 with 3 selected shows that only the selected count decides which text is
        // used.
        QTest::newRow("total is ignored") << qint64(3) << qint64(0) << QStringLiteral("some selected");
    }

    void bottomBarTextFollowsSelectedCount()
    {
        QFETCH(qint64, selected);
        QFETCH(qint64, total);
        QFETCH(QString, expected);
        // The callbacks count their calls, so that building the text that is not shown would be
        // noticed.
        int selectedCalls = 0, emptyCalls = 0;
        BottomBar bar(
            selected, total,
            [&] {
                ++selectedCalls;
                return QStringLiteral("some selected");
            },
            [&] {
                ++emptyCalls;
                return QStringLiteral("12 photos");
            });
        auto* label = qobject_cast<QLabel*>(bar.content());
        QVERIFY(label);
        QCOMPARE(label->text(), expected);
        QCOMPARE(selectedCalls + emptyCalls, 1); // only the chosen text is made

        // Crosses zero in either direction: the row with 0 selected goes to 2, those with 1 or 3
        // go to 0. The text is then read through the label pointer fetched earlier, so the bar has
        // to update that label and not replace it.
        bar.setSelectionCounts(selected == 0 ? 2 : 0, total);
        QCOMPARE(label->text(), selected == 0 ? QStringLiteral("some selected") : QStringLiteral("12 photos"));
    }

    void bottomBarContentBandIs27High_data()
    {
        QTest::addColumn<bool>("tall");
        QTest::newRow("small label") << false;
        QTest::newRow("tall editor") << true;
    }

    void bottomBarContentBandIs27High()
    {
        QFETCH(bool, tall);
        // The cast gives both branches of the conditional a common type. A QTextEdit asks for far
        // more height than the band has, so its row shows that the content is held down to the
        // band.
        QWidget* content = tall ? static_cast<QWidget*>(new QTextEdit) : new QLabel(QStringLiteral("3 rolls"));
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the window's spare height; the bar is then left at the height it asks
        // for.
        column->addStretch(1);
        auto* bar = new BottomBar(content);
        column->addWidget(bar);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The band is the widget directly around the content, one level inside the bar, so the
        // bar's extra pixel for the divider is not part of it.
        QWidget* band = content->parentWidget();
        QCOMPARE(band->height(), BottomBar::contentHeight);
        QCOMPARE(bar->height(), BottomBar::contentHeight + 1); // the divider sits right on it
        QVERIFY(content->height() <= BottomBar::contentHeight);
        if (!tall) // a small content keeps its width, centred
            QVERIFY(qAbs(content->geometry().center().x() - band->width() / 2) <= 1);
        QCOMPARE(bar->palette().color(QPalette::WindowText),
                 foregroundColor(window.palette(), ForegroundLevel::secondary));
        QVERIFY(content->font().pointSizeF() < window.font().pointSizeF());
    }

    void formLabelColumnLinesUpControls()
    {
        QWidget window;
        auto* column = new FormLabelColumn(&window);
        auto* first = new QLineEdit;
        auto* second = new QLineEdit;
        column->addRow(first, QStringLiteral("F"));
        // Labels of very different widths make the test meaningful: controls placed right after
        // their own label would start at different positions.
        column->addRow(second, QStringLiteral("Much longer label text"));
        auto* third = new QCheckBox;
        // This row passes a ready-made widget as its label, with an alignment, where the rows
        // above pass text.
        column->addRow(third, new QLabel(QStringLiteral("Any widget")), Qt::AlignTop);
        window.resize(400, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(first->x(), second->x());
        QCOMPARE(second->x(), third->x());
        for (QLabel* label : column->findChildren<QLabel*>())
            QVERIFY(label->geometry().right() < first->x()); // labels hang left of the line
    }

    void formLabelRowPutsLabelBesideControl()
    {
        auto* control = new QLineEdit;
        std::unique_ptr<FormLabelRow> row(formLabel(control, QStringLiteral("Name")));
        row->resize(300, 40);
        row->show();
        QVERIFY(QTest::qWaitForWindowExposed(row.get()));
        QVERIFY(row->label()->geometry().right() < control->x());
    }

    void formLabelTextIsVerbatimButCaptionIsTranslated()
    {
        // The same source text goes through both functions: formLabel must leave Name alone, while
        // labelled must look it up and show Nom.
        TestTranslator translator({{QStringLiteral("Name"), QStringLiteral("Nom")}});
        QCoreApplication::installTranslator(&translator);
        std::unique_ptr<FormLabelRow> row(formLabel(new QLineEdit, QStringLiteral("Name")));
        auto* label = qobject_cast<QLabel*>(row->label());
        std::unique_ptr<FormLabelRow> markup(formLabel(new QLineEdit, QStringLiteral("<b>Name</b>")));
        std::unique_ptr<LabelledView> captioned(labelled(new QLineEdit, QStringLiteral("Name")));
        // Removed before the comparisons because a failing one returns at once and would skip
        // this. The caption must already hold its translation by now.
        QCoreApplication::removeTranslator(&translator);

        QCOMPARE(label->text(), QStringLiteral("Name"));
        // Left to itself a QLabel guesses the format from its text and would render the tags as
        // bold; plain text shows them as typed.
        QCOMPARE(qobject_cast<QLabel*>(markup->label())->textFormat(), Qt::PlainText);
        QCOMPARE(captioned->caption()->text(), QStringLiteral("Nom"));
    }

    void captionSitsUnderOrOverTouchingControl_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::newRow("labelled") << false;
        QTest::newRow("labelledTop") << true;
    }

    void captionSitsUnderOrOverTouchingControl()
    {
        QFETCH(bool, onTop);
        auto* toggle = new QCheckBox(QStringLiteral("Pinned"));
        std::unique_ptr<LabelledView> view(onTop ? labelledTop(toggle, QStringLiteral("Date pinned"), Qt::AlignLeft)
                                                 : labelled(toggle, QStringLiteral("Date pinned"), Qt::AlignLeft));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        const QRect caption = view->caption()->geometry();
        const QRect control = toggle->geometry();
        // QRect::bottom() is the last row inside the rectangle, so touching means bottom + 1
        // equals the other's top. A control at 0 that is 20 high has its bottom at 19 and the
        // caption starts at 20.
        if (onTop)
            QCOMPARE(caption.bottom() + 1, control.top());
        else
            QCOMPARE(control.bottom() + 1, caption.top());
        QCOMPARE(caption.left(), control.left());
        // The title is taken off the control but kept as its accessible name, so that screen
        // readers can still announce it.
        QVERIFY(toggle->text().isEmpty()); // the control's own title is hidden
        QCOMPARE(toggle->accessibleName(), QStringLiteral("Pinned"));
        QVERIFY(view->caption()->font().pointSizeF() < view->font().pointSizeF());
        QCOMPARE(view->caption()->palette().color(QPalette::WindowText),
                 foregroundColor(view->palette(), ForegroundLevel::secondary));
    }

    void wideLabelledViewCentresCaptionUnderContent()
    {
        auto* content = new QLabel(QStringLiteral("wide content here"));
        WideLabelledView view(QStringLiteral("Caption"), content);
        view.resize(300, 60);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(content->geometry().bottom() + 1, view.caption()->y());
        // Centres are whole pixels, so an odd and an even width can differ by one even when
        // centred.
        QVERIFY(qAbs(view.caption()->geometry().center().x() - content->geometry().center().x()) <= 1);
    }

    void anElidedLabelShortensTheMiddleAndGivesTheWholeTextInItsTooltip()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* label = new ElidedLabel(&window);
        layout->addWidget(label);
        const QString name = QStringLiteral("Fomapan200200 NikonFM2 NikonZoom-Nikkor35-70mmf/3.3-4.5");
        label->setFullText(name);
        label->setHint(QStringLiteral("Use this filename when scanning"));
        // It asks for its whole width, but takes far less when that is all there is.
        QVERIFY(label->minimumSizeHint().width() < label->fontMetrics().horizontalAdvance(name) / 3);
        // The extra 40 pixels leave room for the layout's margins, so the name fits and the
        // tooltip holds only the hint.
        window.resize(label->sizeHint().width() + 40, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(label->text(), name);
        QCOMPARE(label->toolTip(), QStringLiteral("Use this filename when scanning"));

        // Now narrower than the name needs. The new size reaches the label through the event loop,
        // hence the retrying check.
        window.resize(label->minimumSizeHint().width() + 60, 60);
        QTRY_VERIFY(label->isElided());
        QVERIFY(label->text().startsWith(QStringLiteral("Fo")));
        QVERIFY(label->text().endsWith(QStringLiteral("4.5")));
        // U+2026 is the ellipsis; with both ends of the name intact, it must stand in the middle.
        QVERIFY(label->text().contains(QChar(0x2026)));
        // Once shortened, the tooltip gives the whole name first and the hint on a line of its
        // own.
        QCOMPARE(label->toolTip(), name + QStringLiteral("\nUse this filename when scanning"));

        // A name holding markup is shown as typed, in the label and its tooltip.
        label->setHint(QString());
        // The window is still narrow, so this text is shortened as well and ends up in the
        // tooltip.
        label->setFullText(QStringLiteral("<b>Bold</b> <img src=x.png> a name long enough to be shortened here"));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // A tooltip has no format setting like the label's and guesses from its text, so the angle
        // brackets must arrive escaped to be shown literally.
        QVERIFY(label->toolTip().contains(QStringLiteral("&lt;b&gt;Bold&lt;/b&gt;")));
    }
};

QTEST_MAIN(FormTests)
#include "FormTests.moc"
