#include "FocusedEdit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

// A window with a text field and a table whose cells open a text field.
struct EditingWindow
{
    EditingWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(table);
        model.appendRow(new QStandardItem(QStringLiteral("Caffenol")));
        table->setModel(&model);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    QWidget window;
    QLineEdit* field = new QLineEdit;
    QTableView* table = new QTableView;
    QStandardItemModel model;
};

class FocusedEditTests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_editing = std::make_unique<EditingWindow>();
        QVERIFY(QTest::qWaitForWindowActive(&m_editing->window));
    }

    void cleanup() { m_editing.reset(); }

    // The field ends its edit as when the focus leaves, and keeps the focus
    // and the cursor.
    void theFocusedFieldEndsItsEditAndKeepsTheFocus()
    {
        QLineEdit* field = m_editing->field;
        field->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("1/500"));
        field->setCursorPosition(2);
        QSignalSpy ended(field, &QLineEdit::editingFinished);

        FocusedEdit::commit();
        QCOMPARE(ended.count(), 1);
        QVERIFY(field->hasFocus());
        QCOMPARE(field->text(), QStringLiteral("1/500"));
        QCOMPARE(field->cursorPosition(), 2);
    }

    // A table's open field writes its text into the cell and closes, as on
    // a click elsewhere; the table keeps the focus.
    void aTablesOpenFieldWritesItsCell()
    {
        QTableView* table = m_editing->table;
        const QModelIndex cell = m_editing->model.index(0, 0);
        table->setFocus();
        table->setCurrentIndex(cell);
        table->edit(cell);
        auto* editor = table->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Caffenol-C"));

        FocusedEdit::commit();
        QCOMPARE(cell.data().toString(), QStringLiteral("Caffenol-C"));
        QTRY_VERIFY(table->hasFocus());
    }

private:
    std::unique_ptr<EditingWindow> m_editing;
};

QTEST_MAIN(FocusedEditTests)
#include "FocusedEditTests.moc"
