/*
 * Drives a table of film processes with real mouse and key events and checks each result twice: in
 * the model's rows and in the database behind them. Each test gets its own catalogue and its own
 * visible table, built in init and torn down in cleanup. Changes made in the catalogue reach the
 * model with a delay, so the tests wait for the expected row count or text before they use a row
 * index. The private helpers split along the same line: some read the model or act on the view,
 * the others query the catalogue's queue directly.
 */
#include "FilmProcessEditing.h"
#include "FilmProcessTable.h"
#include "FilmProcessTableModel.h"
#include "RKFilmStock.h"
#include "ShellTestCatalogue.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

// The tests lean on a fixed layout: the built-in processes fill rows 0 to 3, so the first process
// a test stores is in row 4. Ids start at 1, so a built-in row's id is one more than its row:
// "C-41" is row 1 and id 2, "E-6" is row 2 and id 3. Changing the built-in set means changing
// these numbers throughout.
class FilmProcessTableTests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function, and again for each data row, so no row sees
    // what another one stored. A check that fails here keeps the test function itself from
    // running.
    void init()
    {
        // The order matters: the table is built from the catalogue's context, and the tester needs
        // the table's model.
        m_catalogue = std::make_unique<ShellTestCatalogue>();
        m_table = std::make_unique<FilmProcessTable>(m_catalogue->context());
        // Stays attached through the whole test and checks the model's signals and indexes at each
        // change. In QtTest mode an inconsistency counts as a failure of the running test, even if
        // the test's own checks pass.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_table->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_table->resize(600, 400);
        m_table->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_table.get()));
        // The rows may come in after the window is shown. Waiting for the four built-in ones lets
        // each test start from a loaded table.
        QTRY_COMPARE_WITH_TIMEOUT(rowCount(), 4, 5000);
    }

    void cleanup()
    {
        // Taken down in the reverse order of init, so that the tester never outlives the model it
        // watches, nor the table the catalogue it reads from.
        m_tester.reset();
        m_table.reset();
        m_catalogue.reset();
    }

    void aNewCatalogueShowsTheBuiltInProcessesReadOnly()
    {
        QCOMPARE(processNames(), (QStringList { u"Gelatin-silver"_s, u"C-41"_s, u"E-6"_s, u"K-14"_s }));
        FilmProcessTableModel* model = m_table->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), u"Editable"_s);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"Process"_s);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), u"Process Name"_s);
        for (int row = 0; row < 4; ++row) {
            // Column 0 has its state as an icon, so the same state must also be there as text for
            // screen readers, which the next check covers.
            QVERIFY(!model->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
            QCOMPARE(model->index(row, 0).data(Qt::AccessibleTextRole).toString(),
                u"Built-in process, cannot be changed"_s);
            for (int column = 0; column < 3; ++column)
                QVERIFY(!(model->flags(model->index(row, column)) & Qt::ItemIsEditable));
        }
        QCOMPARE(model->index(3, 2).data().toString(), u"Kodachrome"_s);
        QCOMPARE(model->index(1, 2).data().toString(), QString());
        // Writing straight to the model goes past the item flags, so the model has to refuse by
        // itself and leave the stored row alone.
        QVERIFY(!model->setData(model->index(1, 1), u"C-42"_s));
        QCOMPARE(storedProcess(2).process, u"C-41"_s);

        QHeaderView* header = m_table->table()->horizontalHeader();
        // 50 wide, or as wide as the header needs to draw its whole title.
        QVERIFY(header->sectionSize(0) >= 50);
        QVERIFY(header->sectionSize(0) >= header->sectionSizeHint(0));
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Fixed);
        header->resizeSection(1, 400);
        // The request for 400 ends at 200, which shows the upper limit on this column's width.
        QCOMPARE(header->sectionSize(1), 200);
        // The last column takes the rest: the columns fill the table, at any width.
        for (const int width : {600, 900}) {
            m_table->resize(width, 400);
            // The layout follows a resize only once events are processed, hence the wait. An equal
            // length means neither a gap at the right nor a horizontal scroll bar's worth of
            // excess.
            QTRY_COMPARE_WITH_TIMEOUT(header->length(), m_table->table()->viewport()->width(), 5000);
        }
    }

    void addNamesEachNewProcessFreelyAndSelectsIt()
    {
        // One name for each click in turn: the first finds the base free, the second finds it
        // taken and gets 2, the third gets 3.
        const QStringList expected { u"New Process"_s, u"New Process 2"_s, u"New Process 3"_s };
        for (qsizetype added = 0; added < expected.size(); ++added) {
            QTest::mouseClick(m_table->addButton(), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(rowCount(), 5 + int(added), 5000);
            QCOMPARE(processNames().last(), expected.at(added));
            // The new process is expected in the last row, and its id is taken from there because
            // the click returns nothing.
            const qint64 newID = *m_table->model()->processes().last().id;
            // Waited for separately, since the selection may follow the row's arrival rather than
            // come with it.
            QTRY_COMPARE_WITH_TIMEOUT(m_table->selection(), QSet<qint64> { newID }, 5000);
            const FilmProcess stored = storedProcess(newID);
            QVERIFY(!stored.isDefault);
            QVERIFY(!stored.processName);
            // QIcon has no equality operator, so the cache keys stand in for one: different keys
            // mean that the user's row does not share the built-in row's icon.
            QVERIFY(m_table->model()->index(4, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey()
                != m_table->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey());
            QCOMPARE(m_table->model()->index(4, 0).data(Qt::AccessibleTextRole).toString(), u"Editable"_s);
        }
    }

    // Added from the keyboard (Space on the focused "+"), the new process
    // opens for its name with the name selected: what is typed replaces it,
    // and a key never goes on to the buttons.
    void aNewProcessOpensForItsName_data()
    {
        // "ending" is how the editing is brought to an end, "stored" the name expected in the
        // database afterwards. Escape drops the typed text but not the process, which was already
        // stored under "New Process" when it was added.
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Return") << u"Return"_s << u"Caffenol"_s;
        QTest::newRow("focus leaves") << u"focus leaves"_s << u"Caffenol"_s;
        QTest::newRow("Escape") << u"Escape"_s << u"New Process"_s;
    }

    void aNewProcessOpensForItsName()
    {
        QFETCH(QString, ending);
        QFETCH(QString, stored);
        // Focus only works inside the active window, and the test depends on which widget has it.
        QApplication::setActiveWindow(m_table.get());
        m_table->addButton()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(m_table->addButton()->hasFocus());
        QTest::keyClick(m_table->addButton(), Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(rowCount(), 5, 5000);
        const qint64 newID = *m_table->model()->processes().last().id;
        // Read without a further wait: by the time the fifth row is there, the field must already
        // have the focus, or a quick typist's first keys would land on the button.
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(field);
        QVERIFY(m_table->table()->isAncestorOf(field));
        QCOMPARE(field->selectedText(), u"New Process"_s);

        // Typed without selecting anything first, so "Caffenol" comes out alone only if the field
        // opened with its whole text selected.
        QTest::keyClicks(field, u"Caffenol"_s);
        if (ending == u"Return")
            QTest::keyClick(field, Qt::Key_Return);
        else if (ending == u"Escape")
            QTest::keyClick(field, Qt::Key_Escape);
        else
            m_table->addButton()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(storedProcess(newID).process, stored, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(processNames().last(), stored, 5000);
        // Still five in the model and in the database: the key that ended the editing did not also
        // press the add button and create a sixth.
        QCOMPARE(rowCount(), 5);
        QCOMPARE(processCount(), 5);
    }

    // The rows describe one rule. The bare base is given only when no name begins with it,
    // whatever the letter case; otherwise counting starts at 2 and takes the first number whose
    // name is free. With only "New Process 2" stored, the base is passed over and 2 is taken,
    // which gives 3; with the base and 3 stored, 2 is free and is given.
    void theFreeNameComesAfterEveryNameBeginningWithTheBase_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList {} << u"New Process"_s;
        QTest::newRow("base taken") << QStringList { u"New Process"_s } << u"New Process 2"_s;
        QTest::newRow("base and 2 taken")
            << QStringList { u"New Process"_s, u"New Process 2"_s } << u"New Process 3"_s;
        QTest::newRow("only 2 taken") << QStringList { u"New Process 2"_s } << u"New Process 3"_s;
        QTest::newRow("a gap is not filled")
            << QStringList { u"New Process"_s, u"New Process 3"_s } << u"New Process 2"_s;
        QTest::newRow("longer name with the base")
            << QStringList { u"New Processing"_s } << u"New Process 2"_s;
        QTest::newRow("other letter case") << QStringList { u"new process"_s } << u"New Process 2"_s;
        QTest::newRow("unrelated names")
            << QStringList { u"Caffenol"_s, u"Rodinal 1+50"_s } << u"New Process"_s;
    }

    // Asks the naming function directly, without the table, so there is no wait for rows. The
    // built-in processes are in the catalogue too, and the "none" row shows that they do not
    // affect the result.
    void theFreeNameComesAfterEveryNameBeginningWithTheBase()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        for (const QString& name : existing)
            m_catalogue->store(FilmProcess { std::nullopt, name, std::nullopt, false });
        const QString name = m_catalogue->queue().read([](Database& database) {
            return FilmProcessEditing::freeName(database, FilmProcess::Columns::process, u"New Process"_s);
        });
        QCOMPARE(name, expected);
    }

    void removeDeletesOnlySelectedUserProcesses()
    {
        const FilmProcess caffenol
            = m_catalogue->store(FilmProcess { std::nullopt, u"Caffenol"_s, std::nullopt, false });
        const FilmProcess rodinal
            = m_catalogue->store(FilmProcess { std::nullopt, u"Rodinal"_s, std::nullopt, false });
        // Both rows must be in the model before they are selected by index: "Caffenol" in row 4,
        // "Rodinal" in row 5.
        QTRY_COMPARE_WITH_TIMEOUT(rowCount(), 6, 5000);

        // Only built-in rows: nothing goes, the selection empties.
        selectRows({ 1, 3 });
        QTest::mouseClick(m_table->removeButton(), Qt::LeftButton);
        QVERIFY(m_table->selection().isEmpty());
        QCOMPARE(processCount(), 6);

        // Built-in and user rows: only the user rows go.
        selectRows({ 0, 4 });
        // The selection is given as process ids, not rows: row 0 is id 1, and row 4 is whatever id
        // the store returned.
        QCOMPARE(m_table->selection(), (QSet<qint64> { 1, *caffenol.id }));
        QTest::mouseClick(m_table->removeButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rowCount(), 5, 5000);
        QCOMPARE(processNames(),
            (QStringList { u"Gelatin-silver"_s, u"C-41"_s, u"E-6"_s, u"K-14"_s, u"Rodinal"_s }));
        QVERIFY(m_table->selection().isEmpty());
        QCOMPARE(processCount(), 5);
        QCOMPARE(storedProcess(*rodinal.id).process, u"Rodinal"_s);
    }

    // Removal is all or nothing: one selected process that is in use also keeps the unused one
    // beside it.
    void aProcessFilmStocksUseIsNotRemoved()
    {
        const FilmProcess used
            = m_catalogue->store(FilmProcess { std::nullopt, u"Caffenol"_s, std::nullopt, false });
        const FilmProcess unused
            = m_catalogue->store(FilmProcess { std::nullopt, u"Rodinal"_s, std::nullopt, false });
        RKFilmStock film = RKFilmStock::new_();
        film.manufacturer = u"Ilford"_s;
        film.name = u"HP5"_s;
        film.filmProcessID = *used.id;
        m_catalogue->store(film);
        QTRY_COMPARE_WITH_TIMEOUT(rowCount(), 6, 5000);

        selectRows({ 4, 5 });
        QTest::mouseClick(m_table->removeButton(), Qt::LeftButton);
        // Checked right after the click, so the message must be open by then without holding up
        // the click, as a modal exec() would.
        QVERIFY(m_table->refusal());
        QCOMPARE(m_table->refusal()->text(),
            u"The process \u201CCaffenol\u201D cannot be removed: film stocks use it."_s);
        // Nothing is removed, and the selection stays for another choice.
        QCOMPARE(processCount(), 6);
        QCOMPARE(m_table->selection(), (QSet<qint64> { *used.id, *unused.id }));
        m_table->refusal()->close();
    }

    void aDuplicateNameKeepsTheStoredOne()
    {
        const FilmProcess mine
            = m_catalogue->store(FilmProcess { std::nullopt, u"Caffenol"_s, std::nullopt, false });
        QTRY_COMPARE_WITH_TIMEOUT(rowCount(), 5, 5000);
        FilmProcessTableModel* model = m_table->model();

        // Renaming to another process's name changes neither.
        QVERIFY(!model->setData(model->index(4, 1), u"C-41"_s));
        QCOMPARE(storedProcess(*mine.id).process, u"Caffenol"_s);
        QCOMPARE(storedProcess(2).process, u"C-41"_s);
        QCOMPARE(model->index(4, 1).data().toString(), u"Caffenol"_s);
        QVERIFY(m_table->refusal());
        m_table->refusal()->close();
        // The closed message has to be gone first; otherwise the later check for a refusal could
        // be met by this one.
        QTRY_VERIFY_WITH_TIMEOUT(!m_table->refusal(), 5000);

        // Typed into the field, nothing is written on the way ("E", "E-");
        // at Return the taken name is refused, and the message says why.
        QLineEdit* field = editCell(4, 1);
        QCOMPARE(field->text(), u"Caffenol"_s);
        QCOMPARE(field->placeholderText(), u"Process"_s);
        field->selectAll();
        QTest::keyClicks(field, u"E-6"_s);
        QCOMPARE(field->text(), u"E-6"_s);
        QCOMPARE(storedProcess(*mine.id).process, u"Caffenol"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(m_table->refusal(), 5000);
        QCOMPARE(m_table->refusal()->text(), u"The name \u201CE-6\u201D is taken by another process."_s);
        QVERIFY(m_table->refusal()->informativeText().contains(u"\u201CCaffenol\u201D keeps its name"_s));
        QCOMPARE(storedProcess(*mine.id).process, u"Caffenol"_s);
        QCOMPARE(storedProcess(3).process, u"E-6"_s);
        // Qt item views delete a closed editor later, through the event loop. Once no field is
        // left, the cell shows the model's own text again.
        QTRY_VERIFY_WITH_TIMEOUT(!m_table->table()->findChild<QLineEdit*>(), 5000);
        QCOMPARE(model->index(4, 1).data().toString(), u"Caffenol"_s);
        m_table->refusal()->close();
    }

    // A free name is written once, when the editing ends by Tab or by the
    // focus leaving the field.
    void aRenameIsWrittenWhenTheEditingEnds_data()
    {
        QTest::addColumn<bool>("byTab");
        QTest::newRow("Tab") << true;
        QTest::newRow("focus leaving") << false;
    }

    void aRenameIsWrittenWhenTheEditingEnds()
    {
        QFETCH(bool, byTab);
        const FilmProcess mine
            = m_catalogue->store(FilmProcess { std::nullopt, u"Caffenol"_s, std::nullopt, false });
        QTRY_COMPARE_WITH_TIMEOUT(rowCount(), 5, 5000);
        QLineEdit* field = editCell(4, 1);
        field->selectAll();
        QTest::keyClicks(field, u"Caffenol-C"_s);
        // The typed text is still only in the field; a write on each key would already show here.
        QCOMPARE(storedProcess(*mine.id).process, u"Caffenol"_s);
        if (byTab)
            QTest::keyClick(field, Qt::Key_Tab);
        else
            m_table->addButton()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(storedProcess(*mine.id).process, u"Caffenol-C"_s, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(m_table->model()->index(4, 1).data().toString(), u"Caffenol-C"_s, 5000);
        QVERIFY(!m_table->refusal());
    }

    void theProcessNameIsWrittenWhenCommittedAndEmptyIsNone()
    {
        const FilmProcess mine
            = m_catalogue->store(FilmProcess { std::nullopt, u"Caffenol"_s, u"Coffee"_s, false });
        QTRY_COMPARE_WITH_TIMEOUT(rowCount(), 5, 5000);
        FilmProcessTableModel* model = m_table->model();
        QLineEdit* field = editCell(4, 2);
        field->selectAll();
        QTest::keyClicks(field, u"Caffenol-C"_s);
        // Not written until committed.
        QCOMPARE(storedName(*mine.id), u"Coffee"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(storedName(*mine.id), u"Caffenol-C"_s, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(model->index(4, 2).data().toString(), u"Caffenol-C"_s, 5000);

        // An empty text is stored as no name at all, not as an empty string. The database is
        // checked at once because the write is done when setData returns, while the model's row is
        // waited for.
        QVERIFY(model->setData(model->index(4, 2), QString()));
        QCOMPARE(storedName(*mine.id), u"<none>"_s);
        QTRY_COMPARE_WITH_TIMEOUT(model->index(4, 2).data().toString(), QString(), 5000);
    }

    void theButtonsWorkFromTheKeyboard()
    {
        QCOMPARE(m_table->addButton()->accessibleName(), u"Add"_s);
        QCOMPARE(m_table->removeButton()->accessibleName(), u"Remove"_s);
        QVERIFY(m_table->addButton()->focusPolicy() & Qt::TabFocus);
        m_table->addButton()->setFocus();
        QTest::keyClick(m_table->addButton(), Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(rowCount(), 5, 5000);
        // Remove acts on the selection, so the new process has to be selected before the second
        // button is pressed.
        QTRY_COMPARE_WITH_TIMEOUT(m_table->selection().size(), 1, 5000);
        // The new process's name field may still be open; moving the focus here ends that editing
        // before Space is sent to the button.
        m_table->removeButton()->setFocus();
        QTest::keyClick(m_table->removeButton(), Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(rowCount(), 4, 5000);
    }

private:
    int rowCount() const { return m_table->model()->rowCount(); }

    // Opens the cell's field as a double click does.
    QLineEdit* editCell(int row, int column)
    {
        QTableView* view = m_table->table();
        const QModelIndex cell = m_table->model()->index(row, column);
        view->setFocus();
        view->setCurrentIndex(cell);
        view->edit(cell);
        // Takes the first line edit found under the view, so only one cell may be open at a time.
        // The result is null if the cell did not open.
        auto* field = view->findChild<QLineEdit*>();
        if (field)
            field->setFocus();
        return field;
    }

    // Names as the model has them, in row order; these can lag behind the database for a moment.
    QStringList processNames() const
    {
        QStringList names;
        for (const FilmProcess& process : m_table->model()->processes())
            names << process.process;
        return names;
    }

    // Reads the database itself, past the model. The result is dereferenced unchecked, so the id
    // must belong to a stored process.
    FilmProcess storedProcess(qint64 id)
    {
        return *m_catalogue->queue().read(
            [&](Database& database) { return FilmProcess::fetchOne(database, id); });
    }

    // The stored process name, "<none>" when absent.
    QString storedName(qint64 id) { return storedProcess(id).processName.value_or(u"<none>"_s); }

    // Counts built-in processes too, so a catalogue with one user process gives 5.
    qint64 processCount()
    {
        return m_catalogue->queue().read([](Database& database) {
            return database.scalar(u"SELECT count(*) FROM filmProcess"_s).toLongLong();
        });
    }

    // Replaces the current selection. Each row is added through its first cell and widened to the
    // full row, so rows that do not touch, such as 0 and 4, can be selected together.
    void selectRows(const QList<int>& rows)
    {
        QItemSelectionModel* selection = m_table->table()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(
                m_table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    std::unique_ptr<ShellTestCatalogue> m_catalogue;
    std::unique_ptr<FilmProcessTable> m_table;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

int main(int argc, char* argv[])
{
    // Settings go to a temporary folder, so a run neither reads nor changes the user's own. It is
    // declared first in order to outlive the application, and is deleted when main returns.
    QTemporaryDir configFolder;
    // Set before the application and any widget exist, so that nothing can look up the
    // configuration path too early.
    qputenv("XDG_CONFIG_HOME", configFolder.path().toUtf8());
    QApplication::setOrganizationName(u"RollkeepTests"_s);
    QApplication::setApplicationName(u"FilmProcessTableTests"_s);
    QApplication application(argc, argv);
    FilmProcessTableTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "FilmProcessTableTests.moc"
