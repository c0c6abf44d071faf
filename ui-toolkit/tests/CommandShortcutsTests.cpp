#include "CommandShortcuts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// A window with a menu command on Ctrl+E (a line edit's and a date edit's
// "end of line" on this desktop), one on End (theirs everywhere), one on
// Ctrl+A (their "select all") and a window command on Ctrl+W; a text field,
// a date and time field that takes what is typed when the focus leaves, and
// a list.
struct CommandWindow
{
    CommandWindow()
    {
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Roll"));
        write->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
        selectAll->setShortcut(QKeySequence::SelectAll);
        last->setShortcut(QKeySequence(Qt::Key_End));
        menu->addActions({ write, last, selectAll });
        close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
        window.addAction(close);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        date->setKeyboardTracking(false);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
        date->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
        field->setText(QStringLiteral("Beach Day"));
        list->addItems({ QStringLiteral("HP5"), QStringLiteral("Gold") });
        for (QWidget* control : std::initializer_list<QWidget*> { field, date, list })
            layout->addWidget(control);
        window.setCentralWidget(content);
        window.show();
        window.activateWindow();
    }

    QMainWindow window;
    QAction* write = new QAction(QStringLiteral("Write Metadata"), &window);
    QAction* last = new QAction(QStringLiteral("Last Roll"), &window);
    QAction* selectAll = new QAction(QStringLiteral("Select All"), &window);
    QAction* close = new QAction(QStringLiteral("Close Window"), &window);
    QLineEdit* field = new QLineEdit;
    QDateTimeEdit* date = new QDateTimeEdit;
    QComboBox* list = new QComboBox;
};

class CommandShortcutsTests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { CommandShortcuts::install(); }

    void init()
    {
        m_commands = std::make_unique<CommandWindow>();
        QVERIFY(QTest::qWaitForWindowActive(&m_commands->window));
    }

    void cleanup() { m_commands.reset(); }

    // Ctrl+E, End and Ctrl+W reach their commands from each control, and
    // the control keeps the focus.
    void everyControlLeavesCommandKeysToTheCommands_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("text field") << "field";
        QTest::newRow("date and time field") << "date";
        QTest::newRow("list") << "list";
    }

    void everyControlLeavesCommandKeysToTheCommands()
    {
        QFETCH(QString, control);
        CommandWindow& c = *m_commands;
        QWidget* focus = control == u"field" ? static_cast<QWidget*>(c.field)
            : control == u"date"             ? static_cast<QWidget*>(c.date)
                                             : static_cast<QWidget*>(c.list);
        focus->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(focus->hasFocus());
        QSignalSpy written(c.write, &QAction::triggered);
        QSignalSpy closed(c.close, &QAction::triggered);
        QSignalSpy toLast(c.last, &QAction::triggered);
        QTest::keyClick(focus, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(written.count(), 1);
        QTest::keyClick(focus, Qt::Key_End);
        QCOMPARE(toLast.count(), 1);
        QTest::keyClick(focus, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(closed.count(), 1);
        QVERIFY(focus->hasFocus());
    }

    // A minute typed and not yet taken (the field takes it when the focus
    // leaves) is the field's value before the command runs.
    void theDateBeingTypedIsTakenBeforeTheCommand()
    {
        CommandWindow& c = *m_commands;
        c.date->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(c.date->hasFocus());
        c.date->setSelectedSection(QDateTimeEdit::MinuteSection);
        QTest::keyClicks(c.date, QStringLiteral("45"));
        QCOMPARE(c.date->dateTime().time(), QTime(10, 0));
        QTime seen;
        connect(c.write, &QAction::triggered, c.date, [&] { seen = c.date->dateTime().time(); });
        QSignalSpy taken(c.date, &QDateTimeEdit::dateTimeChanged);
        QTest::keyClick(c.date, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(taken.count(), 1);
        QCOMPARE(seen, QTime(10, 45));
        QVERIFY(c.date->hasFocus());
    }

    // The keys that edit a field's own text stay the field's; so does a
    // command key while its command is disabled.
    void textEditingKeysStayTheFields()
    {
        CommandWindow& c = *m_commands;
        c.field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(c.field->hasFocus());
        c.field->deselect();
        c.field->setCursorPosition(0);
        QSignalSpy selected(c.selectAll, &QAction::triggered);
        QTest::keyClick(c.field, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(selected.count(), 0);
        QCOMPARE(c.field->selectedText(), QStringLiteral("Beach Day"));

        c.field->setCursorPosition(0);
        c.last->setEnabled(false);
        QTest::keyClick(c.field, Qt::Key_End);
        QCOMPARE(c.field->cursorPosition(), c.field->text().size());
    }

    // Ctrl+W does in a dialog what Escape does, from any of its controls:
    // it rejects it, unless the dialog refuses that (as a sheet that must be
    // finished does) or has a command of its own on the key. A window that
    // is no dialog stays.
    void ctrlWClosesADialogAsEscapeDoes_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("commands");
        QTest::newRow("dialog") << "dialog" << true << 0;
        QTest::newRow("dialog that refuses Escape") << "refusing" << false << 0;
        QTest::newRow("dialog with its own Close command") << "command" << false << 1;
        QTest::newRow("window") << "window" << false << 0;
    }

    void ctrlWClosesADialogAsEscapeDoes()
    {
        QFETCH(QString, window);
        QFETCH(bool, closed);
        QFETCH(int, commands);
        struct RefusingDialog : QDialog
        {
            void reject() override { }
        };
        std::unique_ptr<QWidget> shown;
        if (window == u"refusing")
            shown = std::make_unique<RefusingDialog>();
        else if (window == u"window")
            shown = std::make_unique<QWidget>();
        else
            shown = std::make_unique<QDialog>();
        auto* close = new QAction(QStringLiteral("Close Window"), shown.get());
        close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
        if (window == u"command")
            shown->addAction(close);
        QSignalSpy closeCommands(close, &QAction::triggered);
        auto* layout = new QVBoxLayout(shown.get());
        auto* field = new QLineEdit;
        auto* list = new QComboBox;
        layout->addWidget(field);
        layout->addWidget(list);
        for (QWidget* focus : std::initializer_list<QWidget*> { field, list }) {
            shown->show();
            shown->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(shown.get()));
            focus->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), focus);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
            QCOMPARE(shown->isVisible(), !closed);
            if (auto* dialog = qobject_cast<QDialog*>(shown.get()); dialog && closed)
                QCOMPARE(dialog->result(), int(QDialog::Rejected));
        }
        QCOMPARE(closeCommands.count(), 2 * commands);
    }

private:
    std::unique_ptr<CommandWindow> m_commands;
};

QTEST_MAIN(CommandShortcutsTests)
#include "CommandShortcutsTests.moc"
