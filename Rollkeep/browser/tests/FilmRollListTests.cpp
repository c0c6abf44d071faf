/*
 * Covers how film rolls are listed, selected, renamed, imported by dropping a folder and counted
 * in the status line. The tests work on a list model alone, on the sidebar or label built on the
 * same catalogue, or on the status bar. Changes made through the activity object are checked at
 * once, while changes written to the database reach the model by a notice and are waited for. Name
 * edits are confirmed by reading the database itself, so a name that merely looks right on screen
 * does not pass.
 */
#include "BrowserTestCatalogue.h"
#include "ExiftoolProgress.h"
#include "FilmRollLabel.h"
#include "FilmRollListModel.h"
#include "FilmRollSidebar.h"
#include "FilmRollWriter.h"
#include "ImageFileDialog.h"
#include "LabelRoles.h"
#include "PhotoImporterViewModifier.h"
#include "ProgressLabel.h"
#include "RollView.h"
#include "StatusBar.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Milliseconds, an upper bound for the waiting macros and for qWaitFor; a condition that holds
// earlier ends the wait.
constexpr int waitLimit = 10000;

// Reads the names through the model's own index and data calls, in row order, so comparing the
// result checks the order of the rolls as well as their names. An empty section gives an empty
// list.
QStringList titles(const FilmRollListModel& model, FilmRollListModel::Section section)
{
    QStringList names;
    const QModelIndex parent = model.sectionIndex(section);
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.index(row, 0, parent).data().toString();
    return names;
}

// Goes to the database and not to the model, so it tells a name that was saved from one that is
// only displayed. A roll that is no longer there gives nullopt.
std::optional<QString> storedName(BrowserTestCatalogue& catalogue, const FilmRoll& roll)
{
    const std::optional<FilmRoll> read
        = catalogue.queue().read([&](Database& database) { return FilmRoll::fetchOne(database, roll.id); });
    return read ? std::optional(read->name) : std::nullopt;
}

// Puts a scan in the folder first, so that the folder exists on disk before a roll is stored for
// it. The tests expect the roll to be named after the folder, such as "Beach Day".
FilmRoll folderRoll(BrowserTestCatalogue& catalogue, const QString& folder)
{
    catalogue.scan(folder + u"/frame_01.jpg"_s);
    return catalogue.store(FilmRoll::forDirectory(catalogue.folder.filePath(folder), FileSource::filmScanner));
}

// Makes a later write and waits for its notice, so that every notice of
// what came before has been delivered too; then whether any of them named
// the roll table.
bool rollTableWasWritten(BrowserTestCatalogue& catalogue, QSignalSpy& notices)
{
    // The later write goes to the camera table, so it cannot itself be mistaken for a write of the
    // rolls. Call this once per spy: on a second call the last notice could still be the earlier
    // camera's, and the wait would end too soon.
    catalogue.camera(u"Leica"_s, u"M6"_s);
    const bool seen = QTest::qWaitFor([&] {
        return !notices.isEmpty() && notices.last().first().value<QSet<QString>>().contains(u"camera"_s);
    }, waitLimit);
    // Without the notice nothing is proved, so a timeout counts as "written". The callers assert
    // the opposite and therefore fail instead of passing by accident.
    if (!seen)
        return true;
    // Looks through everything since the spy was made, not just the last notice. The first
    // argument of a notice is the set of table names it concerns.
    for (const QList<QVariant>& notice : notices)
        if (notice.first().value<QSet<QString>>().contains(u"filmRoll"_s))
            return true;
    return false;
}

} // namespace

// The private slots are run one by one by Qt Test, with initTestCase() before the others. There is
// no reset between tests here: those that need a catalogue make their own at the start.
class FilmRollListTests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { isolateBrowserSettings(m_settings); }

    void sectionsArePresentWhenEmpty()
    {
        BrowserTestCatalogue catalogue;
        FilmRollListModel model(catalogue.context);
        // Checks the model's structure now and again whenever the model signals a change, and
        // reports a broken rule as a failure of the running test. The tests below attach one for
        // the same purpose.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Read before isLoaded(): both headings must be there from construction, not once the
        // rolls have been fetched.
        QCOMPARE(model.rowCount(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(model.isLoaded(), waitLimit);
        QCOMPARE(model.sectionIndex(FilmRollListModel::Section::collections).data().toString(), u"Collections"_s);
        QCOMPARE(model.sectionIndex(FilmRollListModel::Section::folders).data().toString(), u"Folders"_s);
        QCOMPARE(model.rowCount(model.sectionIndex(FilmRollListModel::Section::collections)), 0);
        QCOMPARE(model.rowCount(model.sectionIndex(FilmRollListModel::Section::folders)), 0);
        // With no flags a heading can be neither selected nor edited, which also lets the arrow
        // keys pass over it in the sidebar.
        QCOMPARE(model.flags(model.sectionIndex(FilmRollListModel::Section::folders)), Qt::NoItemFlags);
    }

    void rollsMoveBetweenSectionsAsTheCatalogueChanges()
    {
        BrowserTestCatalogue catalogue;
        const FilmRoll first = catalogue.collection(u"First"_s);
        const FilmRoll second = catalogue.collection(u"Second"_s);
        const FilmRoll beach = folderRoll(catalogue, u"Beach Day"_s);
        FilmRollListModel model(catalogue.context);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_VERIFY_WITH_TIMEOUT(model.isLoaded(), waitLimit);
        QCOMPARE(titles(model, FilmRollListModel::Section::collections), (QStringList{u"First"_s, u"Second"_s}));
        QCOMPARE(titles(model, FilmRollListModel::Section::folders), QStringList{u"Beach Day"_s});
        // The listed order runs through the sections in turn, collections before folders, and
        // leaves the headings out.
        QCOMPARE(model.listedOrder(), (QList<qint64>{*first.id, *second.id, *beach.id}));
        // A collection's name can be edited in the list, while a folder roll's cannot. The flag
        // decides whether the view opens an editor at all.
        QVERIFY(model.flags(model.indexOfRoll(first.id)).testFlag(Qt::ItemIsEditable));
        QVERIFY(!model.flags(model.indexOfRoll(beach.id)).testFlag(Qt::ItemIsEditable));
        QCOMPARE(model.indexOfRoll(beach.id).data(LabelRoles::symbol).toString(), u"folder"_s);
        QCOMPARE(model.indexOfRoll(first.id).data(LabelRoles::symbol).toString(), u"archivebox"_s);

        // A roll given a folder moves to "Folders"; a deleted one goes.
        catalogue.queue().write([&](Database& database) {
            // Plain SQL past the model, with both changes in one write, so the model has to work
            // out a move and a removal from the catalogue's new state.
            database.execute(u"UPDATE filmRoll SET directoryURL = ? WHERE id = ?"_s,
                             {catalogue.folder.filePath(u"Beach Day"_s), *first.id});
            database.execute(u"DELETE FROM filmRoll WHERE id = ?"_s, {*second.id});
        });
        QTRY_COMPARE_WITH_TIMEOUT(titles(model, FilmRollListModel::Section::collections), QStringList(), waitLimit);
        // The sections are waited for separately, since one may be refreshed before the other.
        // "First" stands before "Beach Day", so the rows are not sorted by name.
        QTRY_COMPARE_WITH_TIMEOUT(titles(model, FilmRollListModel::Section::folders),
                                  (QStringList{u"First"_s, u"Beach Day"_s}), waitLimit);
    }

    void selectionFollowsTheSelectedRollBothWays()
    {
        BrowserTestCatalogue catalogue;
        const FilmRoll first = catalogue.collection(u"First"_s);
        const FilmRoll second = catalogue.collection(u"Second"_s);
        const FilmRoll beach = folderRoll(catalogue, u"Beach Day"_s);
        // Selected before the sidebar exists and before its rolls are loaded. The sidebar has to
        // remember the selection and highlight the row once it appears, hence the first wait
        // below.
        catalogue.activity->setSelectedRollID(second.id);
        FilmRollSidebar list(catalogue.context);
        list.resize(260, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Turns the highlighted row into a roll id, or nullopt when nothing is highlighted, so
        // that it compares directly with the activity's selectedRollID().
        auto selectedRow = [&] {
            const QModelIndexList rows = list.view()->selectionModel()->selectedIndexes();
            return rows.isEmpty() ? std::nullopt : list.model()->rollID(rows.first());
        };
        QTRY_COMPARE_WITH_TIMEOUT(selectedRow(), second.id, waitLimit);
        // The folder rolls' section is fetched on its own.
        QTRY_COMPARE_WITH_TIMEOUT(titles(*list.model(), FilmRollListModel::Section::folders),
                                  QStringList{u"Beach Day"_s}, waitLimit);

        // From elsewhere to the list.
        catalogue.activity->setSelectedRollID(beach.id);
        // No wait: the highlight moves within the setter call. Clearing the selection must
        // likewise clear the highlight and not leave the last row marked.
        QCOMPARE(selectedRow(), beach.id);
        catalogue.activity->setSelectedRollID(std::nullopt);
        QCOMPARE(selectedRow(), std::nullopt);

        // From the list to everything else: a click, then the keyboard,
        // which steps over the section heading.
        const QRect firstRow = list.view()->visualRect(list.model()->indexOfRoll(first.id));
        // Sent to the viewport, because item views receive the mouse there and visualRect() is in
        // its coordinates. The keys below go to the view itself.
        QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {}, firstRow.center());
        QCOMPARE(catalogue.activity->selectedRollID(), first.id);
        QTest::keyClick(list.view(), Qt::Key_Down);
        QCOMPARE(catalogue.activity->selectedRollID(), second.id);
        // The selection goes from "Second", the last collection, to "Beach Day", the first folder
        // roll; the "Folders" heading lies between them and takes no selection.
        QTest::keyClick(list.view(), Qt::Key_Down);
        QCOMPARE(catalogue.activity->selectedRollID(), beach.id);

        // A selected roll deleted elsewhere is no longer highlighted, and
        // the selection is left to whoever deleted it.
        catalogue.queue().write(
            [&](Database& database) { database.execute(u"DELETE FROM filmRoll WHERE id = ?"_s, {*beach.id}); });
        // An invalid index shows that the row is gone. The highlight is checked after that,
        // because the view could otherwise still be showing the old row.
        QTRY_COMPARE_WITH_TIMEOUT(list.model()->indexOfRoll(beach.id), QModelIndex(), waitLimit);
        QCOMPARE(selectedRow(), std::nullopt);
        // Removing a row also changes the view's own selection. That must not be passed on as a
        // choice of the user, so the activity still holds the deleted roll's id.
        QCOMPARE(catalogue.activity->selectedRollID(), beach.id);
    }

    void droppedFolderBecomesASelectedFolderRoll()
    {
        BrowserTestCatalogue catalogue;
        catalogue.collection(u"First"_s);
        // The folder to drop is taken from the path of a scan inside it, so it exists and holds an
        // image by the time of the drop.
        const QString folder = QFileInfo(catalogue.scan(u"Harbour/frame_01.jpg"_s)).absolutePath();
        catalogue.scan(u"Harbour/frame_02.jpg"_s);
        FilmRollSidebar list(catalogue.context);
        list.resize(260, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTRY_VERIFY_WITH_TIMEOUT(list.model()->isLoaded(), waitLimit);

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(folder)});
        QWidget* target = list.view()->viewport();
        const QPoint at = target->rect().center();
        // A drop is preceded by an enter event in a real drag, and the importer marks itself as
        // targeted on it. Both events use the same mime data, which has to live until the drop has
        // been delivered.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(list.importer()->isTargeted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);

        // The import goes on after sendEvent() has returned, so the new row is waited for. Its
        // name comes from the dropped folder.
        QTRY_COMPARE_WITH_TIMEOUT(titles(*list.model(), FilmRollListModel::Section::folders), QStringList{u"Harbour"_s},
                                  waitLimit);
        // The id is not known beforehand, so it is read from the one row of the section. The
        // import must then select that roll in the activity, and the sidebar must highlight it;
        // the two are waited for in that order.
        const std::optional<qint64> made = list.model()->rollID(
            list.model()->index(0, 0, list.model()->sectionIndex(FilmRollListModel::Section::folders)));
        QTRY_COMPARE_WITH_TIMEOUT(catalogue.activity->selectedRollID(), made, waitLimit);
        QTRY_VERIFY_WITH_TIMEOUT(list.view()->selectionModel()->isSelected(list.model()->indexOfRoll(made)), waitLimit);
    }

    void collectionRenamesOnlyAfterAnEdit()
    {
        BrowserTestCatalogue catalogue;
        const FilmRoll first = catalogue.collection(u"First"_s);
        const FilmRoll beach = folderRoll(catalogue, u"Beach Day"_s);
        // Made after the two rolls are stored, since storing them writes the very table that
        // rollTableWasWritten() looks for.
        QSignalSpy notices(&catalogue.queue(), &DatabaseQueue::databaseChanged);
        QWidget window;
        auto* list = new FilmRollSidebar(catalogue.context, &window);
        // A second field in the same window gives the focus somewhere to go; focus leaving the
        // editor is what ends an edit later on.
        auto* elsewhere = new QLineEdit(&window);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(list);
        column->addWidget(elsewhere);
        window.resize(260, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->isLoaded(), waitLimit);

        // Showing the list writes nothing.
        QVERIFY(!rollTableWasWritten(catalogue, notices));

        // Escape ends the edit and keeps the stored name.
        const QModelIndex row = list->model()->indexOfRoll(first.id);
        // Opens the view's editor in place. It is a child of the view for as long as the edit
        // lasts, so findChild() both finds it and tells when it has gone.
        list->view()->edit(row);
        auto* field = list->view()->findChild<QLineEdit*>();
        QVERIFY(field);
        QCOMPARE(field->placeholderText(), u"Name"_s);
        // Selects the old name so that the typed one replaces it; otherwise the new letters would
        // be added to "First".
        field->selectAll();
        QTest::keyClicks(field, u"Harbour"_s);
        QTest::keyClick(field, Qt::Key_Escape);
        // The view removes a closed editor later, through the event loop. Waiting for that also
        // keeps the next findChild() from returning the old editor.
        QTRY_VERIFY_WITH_TIMEOUT(!list->view()->findChild<QLineEdit*>(), waitLimit);
        QCOMPARE(row.data().toString(), u"First"_s);
        QCOMPARE(storedName(catalogue, first), u"First"_s);

        // Moving the focus elsewhere stores the edited name.
        list->view()->edit(row);
        field = list->view()->findChild<QLineEdit*>();
        QVERIFY(field);
        field->selectAll();
        QTest::keyClicks(field, u"Harbour"_s);
        elsewhere->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(storedName(catalogue, first), u"Harbour"_s, waitLimit);
        // The row must show the new name as soon as it is stored; there is no separate wait for
        // the list to catch up.
        QCOMPARE(row.data().toString(), u"Harbour"_s);

        // A folder roll's name is not edited in place.
        QTRY_VERIFY_WITH_TIMEOUT(!list->view()->findChild<QLineEdit*>(), waitLimit);
        // Qt warns when asked to edit an item without the editable flag. The warning is part of
        // what is expected: ignoreMessage() also fails the test if it does not come.
        QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
        list->view()->edit(list->model()->indexOfRoll(beach.id));
        QVERIFY(!list->view()->findChild<QLineEdit*>());
    }

    void rollLabelRenamesOnlyAfterAnEdit()
    {
        BrowserTestCatalogue catalogue;
        const FilmRoll first = catalogue.collection(u"First"_s);
        const FilmRoll beach = folderRoll(catalogue, u"Beach Day"_s);
        QSignalSpy notices(&catalogue.queue(), &DatabaseQueue::databaseChanged);
        QWidget window;
        auto* label = new FilmRollLabel(catalogue.context, first, &window);
        auto* folder = new FilmRollLabel(catalogue.context, beach, &window);
        auto* elsewhere = new QLineEdit(&window);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(label);
        column->addWidget(folder);
        column->addWidget(elsewhere);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A folder roll's label has no field at all, so nameField() is null there; code using it
        // must check for that. name() still works for both kinds.
        QVERIFY(!folder->nameField());
        QCOMPARE(folder->name(), u"Beach Day"_s);

        // Focus in and out without an edit writes nothing.
        label->nameField()->setFocus();
        elsewhere->setFocus();
        // A label that saved on every loss of focus would write an unchanged name and wake
        // everything that watches the roll table. The spy catches this, where comparing names
        // could not.
        QVERIFY(!rollTableWasWritten(catalogue, notices));

        label->nameField()->setFocus();
        label->nameField()->selectAll();
        QTest::keyClicks(label->nameField(), u"Harbour"_s);
        QTest::keyClick(label->nameField(), Qt::Key_Escape);
        QCOMPARE(label->name(), u"First"_s);
        // Escape puts the old name back and also gives up the focus, so the edit is over and a
        // later change of focus has nothing left to store.
        QVERIFY(!label->nameField()->hasFocus());
        QCOMPARE(storedName(catalogue, first), u"First"_s);

        label->nameField()->setFocus();
        label->nameField()->selectAll();
        QTest::keyClicks(label->nameField(), u"Harbour"_s);
        // Return stores within the key press: the name is read from the database right after it,
        // with no wait.
        QTest::keyClick(label->nameField(), Qt::Key_Return);
        QCOMPARE(storedName(catalogue, first), u"Harbour"_s);
    }

    // A roll renamed to nothing would show as a bare symbol: an empty or
    // blank name is refused, in the list and in the label, and the stored
    // name comes back whether the edit ends with Return or the focus leaving.
    void aBlankRollNameIsRefusedAndTheOldNameComesBack_data()
    {
        // The column typed holds what is entered after the field has been emptied; withReturn
        // chooses how the edit ends. The last row has a plain space followed by U+00A0, which Qt
        // also counts as a space, so a test for ordinary blanks alone would let it through.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withReturn");
        QTest::newRow("emptied, Return") << QString() << true;
        QTest::newRow("emptied, focus leaves") << QString() << false;
        QTest::newRow("blanks, Return") << u"   "_s << true;
        QTest::newRow("a no-break space, focus leaves") << u" \u00A0"_s << false;
    }

    void aBlankRollNameIsRefusedAndTheOldNameComesBack()
    {
        QFETCH(QString, typed);
        QFETCH(bool, withReturn);
        BrowserTestCatalogue catalogue;
        const FilmRoll first = catalogue.collection(u"First"_s);
        const FilmRoll second = catalogue.collection(u"Second"_s);
        QWidget window;
        // The list edits the first roll and the label the second, so a name refused or stored by
        // one cannot hide a mistake in the other.
        auto* list = new FilmRollSidebar(catalogue.context, &window);
        auto* label = new FilmRollLabel(catalogue.context, second, &window);
        auto* elsewhere = new QLineEdit(&window);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(list);
        column->addWidget(label);
        column->addWidget(elsewhere);
        window.resize(260, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->isLoaded(), waitLimit);
        // Ends an edit in the way the row asks for. Return and a loss of focus can reach a field
        // by different paths, and the blank name has to be refused on both.
        const auto end = [&](QLineEdit* field) {
            if (withReturn)
                QTest::keyClick(field, Qt::Key_Return);
            else
                elsewhere->setFocus();
        };

        const QModelIndex row = list->model()->indexOfRoll(first.id);
        list->view()->edit(row);
        auto* field = list->view()->findChild<QLineEdit*>();
        QVERIFY(field);
        field->selectAll();
        // Needed because typed may be empty: keyClicks() would then send nothing, and the old name
        // would merely be selected, not deleted.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, typed);
        end(field);
        QTRY_VERIFY_WITH_TIMEOUT(!list->view()->findChild<QLineEdit*>(), waitLimit);
        // The editor's going does not show that the name was refused, so both the shown and the
        // stored name are compared.
        QCOMPARE(row.data().toString(), u"First"_s);
        QCOMPARE(storedName(catalogue, first), u"First"_s);

        label->nameField()->setFocus();
        label->nameField()->selectAll();
        QTest::keyClick(label->nameField(), Qt::Key_Backspace);
        QTest::keyClicks(label->nameField(), typed);
        end(label->nameField());
        // The label's field stays after the edit, unlike the list's editor, so it has to put the
        // old name back itself, and at once.
        QCOMPARE(label->name(), u"Second"_s);
        QCOMPARE(storedName(catalogue, second), u"Second"_s);

        // A real name is still taken.
        label->nameField()->setFocus();
        label->nameField()->selectAll();
        // No Backspace this time, as the first letter typed replaces the selected text. This shows
        // that a refusal does not leave the field unable to store a later name.
        QTest::keyClicks(label->nameField(), u"Harbour"_s);
        end(label->nameField());
        QCOMPARE(storedName(catalogue, second), u"Harbour"_s);
    }

    void failedRenameIsLoggedAndKeepsTheStoredName()
    {
        BrowserTestCatalogue catalogue;
        const FilmRoll first = catalogue.collection(u"First"_s);
        catalogue.queue().write([](Database& database) {
            // Makes SQLite refuse an update that sets the name column, so the failure comes from
            // the database itself and not from a check in the model. ABORT undoes the statement,
            // leaving the row as it was.
            database.execute(u"CREATE TRIGGER refuseRename BEFORE UPDATE OF name ON filmRoll "
                             "BEGIN SELECT RAISE(ABORT, 'renaming refused'); END"_s);
        });
        FilmRollListModel model(catalogue.context);
        QTRY_VERIFY_WITH_TIMEOUT(model.isLoaded(), waitLimit);
        // Has to be set up before the rename. It requires the logged message too: if no critical
        // message matching the pattern appears, the test fails.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(u"^Failed to update film roll name with error: .*renaming refused"_s));
        // setData() returns false, which tells a view that nothing was changed, and the model must
        // not keep the new name in its own copy.
        QVERIFY(!model.setData(model.indexOfRoll(first.id), u"Harbour"_s));
        QCOMPARE(model.indexOfRoll(first.id).data().toString(), u"First"_s);
        QCOMPARE(storedName(catalogue, first), u"First"_s);
    }

    void writingRollShowsItsWritersProgress()
    {
        BrowserTestCatalogue catalogue;
        const FilmRoll first = catalogue.collection(u"First"_s);
        const FilmRoll second = catalogue.collection(u"Second"_s);
        FilmRollListModel model(catalogue.context);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Model and label are tested side by side because both show the writing state of the same
        // roll. The label is not put on screen, so its own showProgress() is read.
        FilmRollLabel label(catalogue.context, first);
        QTRY_VERIFY_WITH_TIMEOUT(model.isLoaded(), waitLimit);
        const QModelIndex row = model.indexOfRoll(first.id);
        QVERIFY(!row.data(FilmRollListModel::isWritingRole).toBool());
        QVERIFY(!label.progressLabel()->showProgress());

        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // Takes the set of rolls being written. The first roll's row and label must change within
        // the call and the second roll's row must not.
        catalogue.activity->setMetadataWriting({*first.id});
        QVERIFY(row.data(FilmRollListModel::isWritingRole).toBool());
        QVERIFY(!model.indexOfRoll(second.id).data(FilmRollListModel::isWritingRole).toBool());
        QVERIFY(label.progressLabel()->showProgress());
        // No total yet: the indicator shows work without an amount.
        QVERIFY(!row.data(FilmRollListModel::progressRole).isValid());

        // The progress object belongs to the roll's writer, as fetched from the activity, and the
        // model follows that same object. The total is set first: with 1 of 4 units done the role
        // gives 0.25.
        const std::shared_ptr<ExiftoolProgress> progress = catalogue.activity->writer(first.id).progress();
        progress->setTotalUnitCount(4);
        progress->setCompletedUnitCount(1);
        QTRY_COMPARE_WITH_TIMEOUT(row.data(FilmRollListModel::progressRole).toDouble(), 0.25, waitLimit);
        // A view repaints a row when dataChanged is sent, so correct data without the signal would
        // leave the indicator standing still.
        QVERIFY(!changes.isEmpty());

        catalogue.activity->setMetadataWriting({});
        QVERIFY(!row.data(FilmRollListModel::isWritingRole).toBool());
        QVERIFY(!label.progressLabel()->showProgress());
    }

    // A folder roll whose folder goes away (moved, its drive unplugged):
    // its row is drawn dimmed with the folder in its tooltip, the status
    // line says the folder is not there, and both return once it is back.
    void aRollWhoseFolderIsAwaySaysSoInItsRowAndStatusLine()
    {
        BrowserTestCatalogue catalogue;
        catalogue.scan(u"Archive/frame_01.jpg"_s);
        const QString folder = catalogue.folder.filePath(u"Archive"_s);
        // Added through the roll manager and not stored directly as folderRoll() does, and it
        // gives a future. The wait keeps the event loop running until it is finished; result() on
        // its own would block this thread.
        QFuture<FilmRoll> added = catalogue.rollManager->addRoll(folder, FileSource::filmScanner);
        QTRY_VERIFY_WITH_TIMEOUT(added.isFinished(), waitLimit);
        const FilmRoll roll = added.result();
        catalogue.activity->selectRollID(roll.id);
        FilmRollListModel model(catalogue.context);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        RollView view(catalogue.context);
        QTRY_VERIFY_WITH_TIMEOUT(model.isLoaded(), waitLimit);
        const QModelIndex row = model.indexOfRoll(roll.id);
        QTRY_COMPARE_WITH_TIMEOUT(view.statusBar()->text(), u"1 photo, 1 roll"_s, waitLimit);
        QVERIFY(!row.data(FilmRollListModel::isAwayRole).toBool());
        // The tooltip is empty while the folder is in place, so its mere presence tells the user
        // that something is wrong.
        QVERIFY(row.data(Qt::ToolTipRole).toString().isEmpty());

        // Moved out of its parent (a folder renamed within it is followed).
        QVERIFY(QDir().mkpath(catalogue.folder.filePath(u"Elsewhere"_s)));
        const QString moved = catalogue.folder.filePath(u"Elsewhere/Moved"_s);
        // The target's parent was made beforehand, since rename() does not create directories.
        // Nothing is written to the catalogue here; the loss must be noticed from the file system.
        QVERIFY(QDir().rename(folder, moved));
        QTRY_VERIFY_WITH_TIMEOUT(row.data(FilmRollListModel::isAwayRole).toBool(), waitLimit);
        // The tooltip gives the full path where the folder used to be, not where it is now, while
        // the status line gives just its name. The photo count stays at 1, as the catalogue still
        // holds the photo.
        QVERIFY(row.data(Qt::ToolTipRole).toString().contains(folder));
        QTRY_COMPARE_WITH_TIMEOUT(view.statusBar()->text(),
            u"1 photo, 1 roll \u2014 the folder \u201CArchive\u201D is not there"_s, waitLimit);

        // Putting the folder back under its old path must be enough: the roll is not added again.
        QVERIFY(QDir().rename(moved, folder));
        QTRY_VERIFY_WITH_TIMEOUT(!row.data(FilmRollListModel::isAwayRole).toBool(), waitLimit);
        QTRY_COMPARE_WITH_TIMEOUT(view.statusBar()->text(), u"1 photo, 1 roll"_s, waitLimit);
    }

    void statusText_data()
    {
        // The types must match the streamed values exactly, or Qt Test stops with a type error;
        // that is why plain numbers are wrapped in qsizetype or qint64 in the rows.
        QTest::addColumn<qsizetype>("selected");
        QTest::addColumn<qint64>("photos");
        QTest::addColumn<qint64>("rolls");
        QTest::addColumn<QString>("text");
        QTest::newRow("plural") << qsizetype(0) << qint64(24) << qint64(3) << u"24 photos, 3 rolls"_s;
        // Any selection replaces the photo count by "selected of total": 2 and 24 give "2 of 24
        // selected". The number of rolls follows in either case.
        QTest::newRow("selection") << qsizetype(2) << qint64(24) << qint64(3) << u"2 of 24 selected, 3 rolls"_s;
        QTest::newRow("singular") << qsizetype(0) << qint64(1) << qint64(1) << u"1 photo, 1 roll"_s;
        // Zero takes the plural, so the singular is for exactly one, separately for photos and
        // rolls.
        QTest::newRow("empty roll") << qsizetype(0) << qint64(0) << qint64(3) << u"0 photos, 3 rolls"_s;
        QTest::newRow("one selected of one") << qsizetype(1) << qint64(1) << qint64(1) << u"1 of 1 selected, 1 roll"_s;
        QTest::newRow("no rolls") << qsizetype(0) << qint64(0) << qint64(0) << u"0 photos, 0 rolls"_s;
    }

    void statusText()
    {
        QFETCH(qsizetype, selected);
        QFETCH(qint64, photos);
        QFETCH(qint64, rolls);
        QFETCH(QString, text);
        // The wording is made by a static function from three numbers, so it can be tested without
        // a catalogue or a widget.
        QCOMPARE(StatusBar::text(selected, photos, rolls), text);
    }

    void statusBarCountsTheCatalogue()
    {
        BrowserTestCatalogue catalogue;
        const FilmRoll first = catalogue.collection(u"First"_s);
        const FilmRoll second = catalogue.collection(u"Second"_s);
        const FilmPhoto photo = catalogue.photo(first, u"a.jpg"_s);
        catalogue.photo(first, u"b.jpg"_s);
        catalogue.photo(second, u"c.jpg"_s);
        // The photos are those of the given roll, here two of the three, while the rolls are those
        // of the whole catalogue.
        StatusBar bar(catalogue.queue(), first.id);
        QTRY_COMPARE_WITH_TIMEOUT(bar.text(), u"2 photos, 2 rolls"_s, waitLimit);
        // The selection is a matter of wording over counts already read, so the text changes at
        // once; a change of roll needs a new count and is waited for.
        bar.setSelection({*photo.id});
        QCOMPARE(bar.text(), u"1 of 2 selected, 2 rolls"_s);
        // Cleared first, because a remaining selection would keep the text in its "selected" form
        // and hide the total of 3 photos.
        bar.setSelection({});
        // Without a roll: every photo of the catalogue.
        bar.setRoll(std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(bar.text(), u"3 photos, 2 rolls"_s, waitLimit);
        // The counts follow the catalogue.
        catalogue.collection(u"Third"_s);
        // The new roll has no photos, so the roll count alone goes from 2 to 3.
        QTRY_COMPARE_WITH_TIMEOUT(bar.text(), u"3 photos, 3 rolls"_s, waitLimit);
    }

private:
    // Holds the settings directory for the whole run and deletes it when the test object is
    // destroyed.
    QTemporaryDir m_settings;
};

// Builds main() around a QApplication for the widgets; the moc file below is needed since the
// class with Q_OBJECT has no header.
QTEST_MAIN(FilmRollListTests)
#include "FilmRollListTests.moc"
