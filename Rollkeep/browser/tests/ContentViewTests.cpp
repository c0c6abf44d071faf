/*
 * Runs the browser's main window and its inspector pane as real widgets on a catalogue that the
 * test body builds for itself. The tests change shared state from outside (the catalogue's
 * activity object, the stored settings or the database) and then read what the window shows. Photo
 * selections travel from the activity through the window's query to the inspector and arrive
 * later, so those checks wait; settings and clicks are checked at once. The stored settings
 * outlive a test body, which is why they are put back before the next one starts.
 */
#include "ApertureField.h"
#include "BrowserTestCatalogue.h"
#include "CameraEditView.h"
#include "CollectionSidebar.h"
#include "CommittingLineEdit.h"
#include "ContentView.h"
#include "FileError.h"
#include "FilmDatePicker.h"
#include "FilmRollInspector.h"
#include "MetaInspector.h"
#include "MetadataPreview.h"
#include "MetadataWriteError.h"
#include "NavigationTab.h"
#include "NavigationTabGroup.h"
#include "PhotoInspector.h"
#include "TimeIntervalPicker.h"

#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// Milliseconds, as the QTRY macros and qWaitFor take them. It is an upper bound: a wait ends as
// soon as its condition holds, so a large value slows failing runs alone.
constexpr int waitLimit = 10000;

// Gathers the ids in a set, so comparisons ignore the order of the photos. Order is checked
// separately where it matters, through firstID().
QSet<qint64> ids(const PhotoSelection& photos)
{
    QSet<qint64> found;
    // A photo without an id goes in as -1, so it spoils the comparison with an expected set
    // instead of dropping out unnoticed.
    for (const std::optional<qint64>& id : photos.ids())
        found.insert(id.value_or(-1));
    return found;
}

} // namespace

// Qt Test calls the private slots by name: initTestCase() once at the start, init() before each
// test and each data row, and a slot ending in _data to fill the table for the test it is named
// after. Renaming one of these breaks that link without a compile error.
class ContentViewTests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Has to come before the first UserDefaults is made in init(), and the directory it is given
    // has to last for the whole run, hence the member.
    void initTestCase() { isolateBrowserSettings(m_settings); }
    // Tests leave the inspector hidden or another tab chosen, and a failed check returns early
    // without restoring anything. Setting both values here gives the next test a known start
    // whatever happened before it.
    void init()
    {
        UserDefaults defaults;
        defaults.setShowInspector(true);
        defaults.setInspectorTabSelection(0);
    }

    void inspectorIsShownByTheSetting()
    {
        // The catalogue stands outside the inner block so that it outlasts the first window; the
        // second window then starts from the same catalogue and settings.
        BrowserTestCatalogue catalogue;
        {
            ContentView view(catalogue.context);
            view.resize(1300, 800);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QCOMPARE(view.windowTitle(), u"Rollkeep"_s);
            QCOMPARE(view.sidebar()->minimumWidth(), 200);
            QCOMPARE(view.inspector()->minimumWidth(), 260);
            QCOMPARE(view.inspector()->maximumWidth(), 600);
            // 360 is the starting width, inside the range 260 to 600 checked above. The window is
            // made 1300 wide first, so the pane is not squeezed by lack of room.
            QCOMPARE(view.inspector()->width(), 360);
            QVERIFY(view.inspector()->isVisible());
            QCOMPARE(view.inspectorToggle()->toolTip(), u"Hide Inspector"_s);

            // mouseClick delivers its events before it returns, and nothing waits afterwards: the
            // pane, the tooltip and the stored setting must all have changed within the click.
            QTest::mouseClick(view.inspectorToggle(), Qt::LeftButton);
            QVERIFY(!view.inspector()->isVisible());
            QCOMPARE(view.inspectorToggle()->toolTip(), u"Show Inspector"_s);
            QVERIFY(!catalogue.defaults->showInspector());
        }
        // The choice outlives the window.
        ContentView reopened(catalogue.context);
        reopened.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reopened));
        QVERIFY(!reopened.inspector()->isVisible());
        QCOMPARE(reopened.inspectorToggle()->toolTip(), u"Show Inspector"_s);
        // The View menu writes the same setting.
        UserDefaults().setShowInspector(true);
        // The setting was written through a separate, temporary UserDefaults object, so the window
        // has to hear of changes made by other instances, and without a turn of the event loop.
        QVERIFY(reopened.inspector()->isVisible());
    }

    // The kind column picks how the error is built: 0 for exiftool, 1 for a file import, 2 for an
    // unknown failure. For an import the message is the main text; for exiftool the main text is
    // fixed and the message goes below it as informative text.
    void errorAlert_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message"); // null: none
        QTest::addColumn<QString>("windowTitle");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("informative");
        const QString writing = u"There was a problem writing metadata to the roll."_s;
        const QString notWritten = u"Metadata Not Written"_s;
        QTest::newRow("exiftool without message") << 0 << QString() << notWritten << writing << QString();
        QTest::newRow("exiftool with message") << 0 << u"Error: Something else - a.jpg"_s << notWritten << writing
                                               << u"Error: Something else - a.jpg"_s;
        QTest::newRow("file import") << 1 << u"The folder is gone."_s << u"Import Failed"_s
                                     << u"The folder is gone."_s << QString();
        QTest::newRow("unknown") << 2 << QString() << notWritten << u"The operation couldn't be completed."_s
                                 << QString();
    }

    // Raises the alert by the two low-level setters, first the error and then the flag, so that
    // the error is already in place when the flag asks for an alert. Dismissal lowers the flag but
    // leaves latestError as it was.
    void errorAlert()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, windowTitle);
        QFETCH(QString, text);
        QFETCH(QString, informative);
        BrowserTestCatalogue catalogue;
        ContentView view(catalogue.context);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // A null message becomes nullopt for exiftool, meaning there was no message at all; the
        // expected informative text is then empty. The row of kind 2 ignores its message.
        const MetadataWriteError error
            = kind == 0 ? MetadataWriteError::exiftoolError(message.isNull() ? std::nullopt : std::optional(message))
            : kind == 1 ? MetadataWriteError::fileImport(message)
                        : MetadataWriteError::unknown();
        catalogue.activity->setLatestError(error);
        catalogue.activity->setShowError(true);
        // The pointer is tested before it is used because the macro evaluates this expression
        // repeatedly, also while there may be no alert yet.
        QTRY_VERIFY_WITH_TIMEOUT(view.errorAlert() && view.errorAlert()->isVisible(), waitLimit);
        QCOMPARE(view.errorAlert()->windowTitle(), windowTitle);
        QCOMPARE(view.errorAlert()->text(), text);
        QCOMPARE(view.errorAlert()->informativeText(), informative);
        view.errorAlert()->button(QMessageBox::Ok)->click();
        QVERIFY(!catalogue.activity->showError());
        QCOMPARE(catalogue.activity->latestError(), std::optional(error));
    }

    // A reply of a line for each of many scans: the alert stays on the
    // screen, with every line in its details.
    void aLongErrorAlertStaysOnTheScreen()
    {
        BrowserTestCatalogue catalogue;
        ContentView view(catalogue.context);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QStringList lines;
        // arg() replaces both places of %1, so scan 7 gives "/scans/Scan7.jpg_exiftool_tmp -
        // /scans/Scan7.jpg". With 200 lines, even 15 pixels a line would come to 3000 pixels, more
        // than an ordinary screen has, if the box simply grew with its text.
        for (int scan = 1; scan <= 200; ++scan)
            lines.append(u"Error: Error creating file: /scans/Scan%1.jpg_exiftool_tmp - /scans/Scan%1.jpg"_s.arg(scan));
        catalogue.activity->reportError(MetadataWriteError::exiftoolError(lines.join(u'\n')).forRoll(4, u"Summer"_s));
        QTRY_VERIFY_WITH_TIMEOUT(view.errorAlert() && view.errorAlert()->isVisible(), waitLimit);
        QMessageBox* alert = view.errorAlert();
        // availableGeometry() leaves out task bars and docks, so the limit is the room a window
        // really has. The height is put in the failure message because it depends on the fonts and
        // screen of the machine.
        QVERIFY2(alert->sizeHint().height() <= alert->screen()->availableGeometry().height(),
                 qPrintable(u"%1 pixels high"_s.arg(alert->sizeHint().height())));
        // The details hold the reply word for word, with no roll name in front although the error
        // was reported for a roll.
        QCOMPARE(alert->detailedText(), lines.join(u'\n'));
        alert->button(QMessageBox::Ok)->click();
        QVERIFY(!catalogue.activity->showError());
    }

    // A scan named with markup shows its characters, in the sentence and in
    // exiftool's lines below; a second failure while the alert is up joins
    // the first, each under its roll's name, until the alert is dismissed.
    void errorAlertShowsNamesAsTheyAreAndEveryFailureUntilDismissed()
    {
        BrowserTestCatalogue catalogue;
        ContentView view(catalogue.context);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // With automatic format detection Qt would take text like this for HTML and swallow the
        // tags, so the name would read as a plain "x". The roll name below carries tags for the
        // same reason.
        const QString marked = u"/scans/<b>x</b>.jpg"_s;
        const QString line = u"Error: Not a valid JPG (looks more like a TXT) - "_s + marked;
        const std::optional<FileError> problem = FileError::parse(line);
        // parse() gives an optional; it is checked here because the next statement dereferences
        // it.
        QVERIFY(problem);
        catalogue.activity->reportError(MetadataWriteError::exiftoolError(line, {*problem}).forRoll(4, u"<i>Summer</i>"_s));
        QTRY_VERIFY_WITH_TIMEOUT(view.errorAlert() && view.errorAlert()->isVisible(), waitLimit);
        QMessageBox* alert = view.errorAlert();
        QCOMPARE(alert->textFormat(), Qt::PlainText);
        QCOMPARE(alert->windowTitle(), u"Metadata Not Written"_s);
        QVERIFY2(alert->text().startsWith(
                     u"\u201C<i>Summer</i>\u201D: \u201C/scans/<b>x</b>.jpg\u201D is not a readable JPEG image"_s),
                 qPrintable(alert->text()));
        // textFormat() above answers for the box's main text. The informative text sits in a label
        // of its own, so it is looked for among the child labels by its exact characters and its
        // format is checked there.
        const QList<QLabel*> labels = alert->findChildren<QLabel*>();
        bool informativeShown = false;
        for (const QLabel* label : labels) {
            if (label->text() == line) {
                informativeShown = true;
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
        }
        // Without this flag the loop would pass even if no label matched.
        QVERIFY(informativeShown);

        // Reported while the first alert is still open. The checks follow without a wait, so the
        // failure must be merged into the open box at once, and the same box must stay in use.
        catalogue.activity->reportError(MetadataWriteError::folderMissing(u"/media/film/Summer.2019"_s));
        QCOMPARE(view.errorAlert(), alert);
        QCOMPARE(alert->windowTitle(), u"Several Problems"_s);
        // A blank line parts the failures, in the order they were reported. The first paragraph
        // opens with its roll's name; the second has none, since that error was reported without
        // forRoll().
        const QStringList paragraphs = alert->text().split(u"\n\n"_s);
        QCOMPARE(paragraphs.size(), 2);
        QVERIFY2(paragraphs.at(0).startsWith(u"\u201C<i>Summer</i>\u201D: \u201C/scans/<b>x</b>.jpg\u201D"_s),
                 qPrintable(alert->text()));
        QVERIFY2(paragraphs.at(1).startsWith(u"The folder \u201C/media/film/Summer.2019\u201D is not there."_s),
                 qPrintable(alert->text()));
        // While there was one failure the informative text was exiftool's bare line, as the label
        // search above found. With two, a heading with the roll's name goes above it, so the
        // reader can tell whose line it is. The missing folder adds nothing here.
        QCOMPARE(alert->informativeText(), u"\u201C<i>Summer</i>\u201D:\n"_s + line);
        alert->button(QMessageBox::Ok)->click();
        QVERIFY(!catalogue.activity->showError());

        // The next alert tells only what came after.
        catalogue.activity->reportError(MetadataWriteError::folderMissing(u"/media/film/Winter"_s));
        QTRY_VERIFY_WITH_TIMEOUT(view.errorAlert() && view.errorAlert()->isVisible(), waitLimit);
        // The alert is asked for afresh, since the earlier pointer need not be the box that shows
        // this report. A single failure gets its own title again instead of "Several Problems".
        QCOMPARE(view.errorAlert()->windowTitle(), u"Folder Not Found"_s);
        QVERIFY2(view.errorAlert()->text().startsWith(u"The folder \u201C/media/film/Winter\u201D is not there."_s),
                 qPrintable(view.errorAlert()->text()));
        // Both earlier failures contain "Summer", one in the roll's name and one in the folder's
        // path, so this one check covers them both.
        QVERIFY(!view.errorAlert()->text().contains(u"Summer"_s));
        view.errorAlert()->button(QMessageBox::Ok)->click();
    }

    // Photo selections are kept per roll: changing the roll empties the inspector until photos of
    // that roll are chosen, and going back brings the old choice up again.
    void inspectorFollowsThePhotoSelection()
    {
        BrowserTestCatalogue catalogue;
        const FilmRoll first = catalogue.collection(u"First"_s);
        const FilmRoll second = catalogue.collection(u"Second"_s);
        const FilmPhoto a = catalogue.photo(first, u"a.jpg"_s);
        const FilmPhoto b = catalogue.photo(first, u"b.jpg"_s);
        const FilmPhoto c = catalogue.photo(second, u"c.jpg"_s);
        catalogue.activity->setSelectedRollID(first.id);
        {
            ContentView view(catalogue.context);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QVERIFY(view.selectedPhotosQuery()->query().photoIDs.empty());

            catalogue.activity->setPhotoSelection({*a.id, *b.id});
            // The activity holds ids, while the inspector shows photos read from the database by
            // the window's query. That read finishes later, hence the wait here and after the
            // changes below.
            QTRY_COMPARE_WITH_TIMEOUT(ids(view.inspector()->photos()), (QSet<qint64>{*a.id, *b.id}), waitLimit);
            catalogue.activity->setSelectedRollID(second.id);
            QTRY_COMPARE_WITH_TIMEOUT(ids(view.inspector()->photos()), QSet<qint64>(), waitLimit);
            catalogue.activity->setPhotoSelection({*c.id});
            QTRY_COMPARE_WITH_TIMEOUT(ids(view.inspector()->photos()), QSet<qint64>{*c.id}, waitLimit);
            // Back to the first roll: its own selection again.
            catalogue.activity->setSelectedRollID(first.id);
            QTRY_COMPARE_WITH_TIMEOUT(ids(view.inspector()->photos()), (QSet<qint64>{*a.id, *b.id}), waitLimit);
        }
        // A reopened window's inspector shows the current selection at once.
        ContentView reopened(catalogue.context);
        // Checked without a wait and before the window is shown: the constructor itself must take
        // over the current selection, here the two photos a and b. The photos themselves still
        // arrive later.
        QCOMPARE(reopened.selectedPhotosQuery()->query().photoIDs.size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(ids(reopened.inspector()->photos()), (QSet<qint64>{*a.id, *b.id}), waitLimit);
    }

    // A selection changed again before the photos of the one before are
    // read never shows them; a value stored meanwhile by anything shows.
    void inspectorShowsTheLatestSelectionAsStored()
    {
        BrowserTestCatalogue catalogue;
        const FilmRoll roll = catalogue.collection(u"Roll"_s);
        const FilmPhoto a = catalogue.photo(roll, u"a.jpg"_s);
        const FilmPhoto b = catalogue.photo(roll, u"b.jpg"_s);
        const FilmPhoto c = catalogue.photo(roll, u"c.jpg"_s);
        catalogue.activity->setSelectedRollID(roll.id);
        // Tab 1 is the photo inspector; the cast further down depends on it.
        catalogue.defaults->setInspectorTabSelection(1);
        ContentView view(catalogue.context);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Keeps the ids of each delivery, because the final state alone would not reveal an
        // outdated selection that was shown for a moment.
        QList<QSet<qint64>> delivered;
        connect(view.selectedPhotosQuery(), &QueryBindingBase::resultDelivered, &view,
            [&] { delivered << ids(view.selectedPhotos()); });

        // No event loop runs between these two calls, so the second selection overtakes the first
        // one's read. Both contain b, which is why whole sets are compared and not single ids.
        catalogue.activity->setPhotoSelection({ *a.id, *b.id });
        catalogue.activity->setPhotoSelection({ *b.id, *c.id });
        QTRY_COMPARE_WITH_TIMEOUT(
            ids(view.inspector()->photos()), (QSet<qint64> { *b.id, *c.id }), waitLimit);
        QVERIFY(!delivered.contains(QSet<qint64> { *a.id, *b.id }));
        QCOMPARE(view.inspector()->photos().firstID(), b.id);

        auto* photos = qobject_cast<PhotoInspector*>(view.inspector()->inspector());
        QVERIFY(photos);
        auto* aperture = qobject_cast<ApertureField*>(photos->control(u"ApertureField"_s));
        QVERIFY(aperture);
        // Written with plain SQL, past the inspector and the models, so the field can learn of the
        // new value only from the database's own change notice.
        catalogue.queue().write([&](Database& database) {
            database.execute(u"UPDATE filmPhoto SET aperture = 5.6 WHERE id = ?"_s, { *b.id });
        });
        QTRY_COMPARE_WITH_TIMEOUT(aperture->textField()->text(), u"f/5.6"_s, waitLimit);
        // b is the first photo of the selection, as checked above, so first() is the row just
        // updated. The field shows "f/5.6" while the photo holds the number 5.6.
        QCOMPARE(view.inspector()->photos().first()->aperture, std::optional(5.6));
    }

    // Cancels the sheet and then counts the rows in the database, because a camera left behind
    // would not show in the window.
    void cancelledCreateSheetLeavesNoCamera()
    {
        BrowserTestCatalogue catalogue;
        ContentView view(catalogue.context);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        catalogue.activity->createCamera();
        QTRY_VERIFY_WITH_TIMEOUT(view.createSheet() && view.createSheet()->isVisible(), waitLimit);
        auto* sheet = qobject_cast<CameraEditView*>(view.createSheet());
        QVERIFY(sheet);
        QVERIFY(sheet->removeOnCancel());
        sheet->reject();
        // Waits for the flag to fall before counting, so that the cancellation has been carried
        // through. The expected count of 0 relies on a fresh catalogue having no cameras.
        QTRY_VERIFY_WITH_TIMEOUT(!catalogue.activity->presentCreateCamera(), waitLimit);
        const qint64 cameras = catalogue.queue().read(
            [](Database& database) { return database.scalar(u"SELECT COUNT(*) FROM camera"_s).toLongLong(); });
        QCOMPARE(cameras, 0);
    }

    void inspectorTabsFollowTheStoredSetting()
    {
        BrowserTestCatalogue catalogue;
        UserDefaults defaults;
        // There are three tabs, numbered 0 to 2, so 3 is out of range. The inspector must fall
        // back to the roll tab.
        defaults.setInspectorTabSelection(3);
        MetaInspector inspector(catalogue.context);
        inspector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&inspector));
        QCOMPARE(inspector.tabSelection(), InspectorTabSelection::roll);
        QStringList strip;
        QStringList help;
        for (NavigationTab* tab : inspector.tabGroup()->tabs()) {
            strip << tab->title();
            help << tab->toolTip();
        }
        QCOMPARE(strip, (QStringList{u"Roll"_s, u"Photo"_s, u"Metadata Preview"_s}));
        QCOMPARE(help, (QStringList{u"Select Roll Inspector"_s, u"Select Photo Inspector"_s,
                                    u"Select Metadata Preview"_s}));
        QVERIFY(inspector.tabGroup()->tabs().first()->isChecked());

        // The spy starts after construction, so building the first inspector is not counted. A
        // click on the tab already chosen must rebuild nothing, which would throw away the state
        // of the fields; a click on another tab rebuilds exactly once.
        QSignalSpy rebuilt(&inspector, &MetaInspector::inspectorChanged);
        QTest::mouseClick(inspector.tabGroup()->tabs().first(), Qt::LeftButton);
        QCOMPARE(rebuilt.count(), 0);
        QTest::mouseClick(inspector.tabGroup()->tabs()[1], Qt::LeftButton);
        QCOMPARE(defaults.inspectorTabSelection(), 1);
        QCOMPARE(inspector.tabSelection(), InspectorTabSelection::photo);
        QCOMPARE(rebuilt.count(), 1);
        QVERIFY(inspector.tabGroup()->tabs()[1]->isChecked());
    }

    // Covers which inspector is made for a tab, a roll and a list of photos. The widget is not
    // shown and nothing waits apart from the database read: the inspector has to be replaced
    // within the call that changes the setting or the roll.
    void inspectorShowsTheChosenInspector()
    {
        BrowserTestCatalogue catalogue;
        const FilmRoll first = catalogue.collection(u"First"_s);
        const FilmRoll second = catalogue.collection(u"Second"_s);
        const FilmPhoto a = catalogue.photo(first, u"a.jpg"_s);
        const FilmPhoto b = catalogue.photo(first, u"b.jpg"_s);
        catalogue.activity->setSelectedRollID(std::nullopt);
        MetaInspector inspector(catalogue.context);

        // No roll: the roll inspector of no roll; another roll, a new one.
        auto* roll = qobject_cast<FilmRollInspector*>(inspector.inspector());
        QVERIFY(roll);
        QCOMPARE(roll->rollID(), std::nullopt);
        catalogue.activity->setSelectedRollID(first.id);
        // Asked for again because a change of roll makes a new inspector; the earlier pointer must
        // not be used after this.
        roll = qobject_cast<FilmRollInspector*>(inspector.inspector());
        QVERIFY(roll);
        QCOMPARE(roll->rollID(), first.id);
        catalogue.activity->setSelectedRollID(second.id);
        QCOMPARE(qobject_cast<FilmRollInspector*>(inspector.inspector())->rollID(), second.id);

        // No photo: the photo inspector of none, disabled; the preview of none.
        catalogue.defaults->setInspectorTabSelection(1);
        auto* photos = qobject_cast<PhotoInspector*>(inspector.inspector());
        QVERIFY(photos);
        QVERIFY(photos->photos().isEmpty());
        catalogue.defaults->setInspectorTabSelection(2);
        auto* preview = qobject_cast<MetadataPreview*>(inspector.inspector());
        QVERIFY(preview);
        QVERIFY(!preview->metadata());

        // Several photos: the preview shows the first one only.
        const QList<PhotoMetadata> selected = catalogue.queue().read([&](Database& database) {
            return PhotoMetadata::filterPhotos(database, { a.id, b.id });
        });
        QCOMPARE(selected.size(), 2);
        inspector.setPhotos(selected);
        // The preview is also asked for again after setPhotos(), since the one checked above was
        // the preview of no photo.
        preview = qobject_cast<MetadataPreview*>(inspector.inspector());
        QVERIFY(preview && preview->metadata());
        QCOMPARE(preview->metadata()->source->path(), QFileInfo(selected.first().url).absoluteFilePath());

        // The photo inspector takes a new list in place.
        catalogue.defaults->setInspectorTabSelection(1);
        photos = qobject_cast<PhotoInspector*>(inspector.inspector());
        // The list was handed over while the preview was up. The photo inspector made now still
        // gets both photos, so MetaInspector must keep the list across a change of tab.
        QCOMPARE(photos->photos().size(), 2);
        QSignalSpy rebuilt(&inspector, &MetaInspector::inspectorChanged);
        inspector.setPhotos(QList { selected.first() });
        // With no rebuild, the pointer taken before setPhotos() still refers to the inspector on
        // show, which is what allows the next check to use it.
        QCOMPARE(rebuilt.count(), 0);
        QCOMPARE(photos->photos().size(), 1);
    }

private:
    // Removes its directory when destroyed. As a member it lasts until the test object goes, after
    // the last test has used the settings.
    QTemporaryDir m_settings;
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(ContentViewTests)
#include "ContentViewTests.moc"
