/*
 * Tests the two ways photos enter the catalogue through a view: drops sent to it as events and the
 * open panel that appears when the activity manager's flag is set. Both are handled by a
 * PhotoImporterViewModifier that applyImporter() puts on a plain widget. Imports run
 * asynchronously, so a test sets up its spy first, starts the import, and waits for importEnded or
 * for the error flag before it reads the rolls and the selection. Panel tests go through
 * selectInPanel(), which depends on the folder listing having loaded. The activity manager carries
 * the state both ways: the chosen target going in, the selected roll and the error coming out.
 */
#include "EditorsTestApp.h"
#include "ImageFileDialog.h"
#include "ObservedQueries.h"
#include "PhotoImporterViewModifier.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPromise>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include "NamedColors.h"

using namespace Qt::StringLiterals;

namespace {

// Milliseconds. This is the longest a waiting check may take before it fails; the checks return as
// soon as their condition holds.
constexpr int waitLimit = 10000;

std::unique_ptr<QMimeData> urlData(const QStringList& items)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& item : items)
        urls.append(item.contains(u"://") ? QUrl(item) : QUrl::fromLocalFile(item));
    data->setUrls(urls);
    return data;
}

// What the window system sends when a drag enters a view and is dropped on it.
bool dragOnto(QWidget* view, const QMimeData& data, bool drop = true)
{
    const QPoint centre = view->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    // After a refused enter no drop is sent, as the window system would not send one either. With
    // drop set to false the drag is left hovering, so the caller can look at the targeted state
    // and send the leave event itself.
    if (!enter.isAccepted() || !drop)
        return enter.isAccepted();
    // The event holds a bare pointer to the data and does not own it, so callers keep their
    // QMimeData alive for the whole call.
    QDropEvent dropEvent(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &dropEvent);
    return dropEvent.isAccepted();
}

} // namespace

class PhotoImporterTests : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_config;
    std::unique_ptr<EditorsTestApp> m_app;
    std::unique_ptr<QWidget> m_view;

    // Puts an importer on a new, visible 300 by 200 view. With no action given, imports go to the
    // roll manager. The returned pointer is valid as long as the view is kept.
    PhotoImporterViewModifier* applyImporter(bool withBorder = true,
                                              PhotoImporterViewModifier::ImportAction action = {},
                                              const QStringList& types = RollManager::acceptedTypes())
    {
        m_view = std::make_unique<QWidget>();
        m_view->resize(300, 200);
        auto* importer =
            new PhotoImporterViewModifier(m_app->context, m_view.get(), types, withBorder, std::move(action));
        m_view->show();
        return importer;
    }

    QList<FilmRoll> rolls()
    {
        return m_app->queue().read([](Database& database) { return FilmRoll::fetchAll(database); });
    }

    // Passes an optional on as it is, so the identifier of the selected roll can be used without
    // unwrapping it.
    qint64 imageCount(std::optional<qint64> rollID)
    {
        return m_app->queue().read([&](Database& database) { return FilmRoll::ImageCount{rollID}.fetch(database); });
    }

    // Waits for the panel's folder listing and selects `names` in it.
    static void selectInPanel(ImageFileDialog* dialog, const QString& folder, const QStringList& names)
    {
        // The directory is set only if the panel is elsewhere, so repeated calls on one folder
        // work on the listing that is already loaded.
        if (dialog->directory().absolutePath() != folder)
            dialog->setDirectory(folder);
        // The name Qt gives the list inside its own file dialog. The system's native dialog has no
        // such child, so this works with the widget version alone.
        auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        QVERIFY(view);
        // The file system model fills in the background, so the view is empty at first. The folder
        // must hold at least one entry, or this wait runs into its limit.
        QTRY_VERIFY_WITH_TIMEOUT(view->model()->rowCount(view->rootIndex()) > 0, waitLimit);
        view->selectionModel()->clearSelection();
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
            if (names.contains(index.data().toString()))
                view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Catches a name that was not in the listing, which the loop passes over silently. An
        // empty list of names is valid and leaves nothing selected.
        QCOMPARE(view->selectionModel()->selectedRows().size(), names.size());
    }

    // Waits for the panel's folder listing, selects `names` in it and
    // presses Open.
    static void chooseInPanel(ImageFileDialog* dialog, const QString& folder, const QStringList& names)
    {
        selectInPanel(dialog, folder, names);
        // A failed check inside the helper returns from the helper only. Without this test the
        // panel would be accepted with a wrong selection.
        if (QTest::currentTestFailed())
            return;
        dialog->accept();
    }

private Q_SLOTS:
    void initTestCase() { isolateSettings(m_config); }

    void init()
    {
        m_app = std::make_unique<EditorsTestApp>();
        // A known starting value, so that a test can change the source and see whether the import
        // takes it up.
        m_app->defaults->setFileSource(FileSource::filmScanner);
    }

    void cleanup()
    {
        // The view and its importer go before the application object whose context the importer
        // was given.
        m_view.reset();
        m_app.reset();
    }

    void droppedFolderBecomesTheSelectedRoll()
    {
        auto* importer = applyImporter();
        const QString folder = m_app->makeScanFolder(QStringLiteral("Beach Day"), 3);
        // Different from the value set by init(), so the check on the stored roll shows that the
        // import used the setting in force at the time of the drop.
        m_app->defaults->setFileSource(FileSource::reflectionPrintScanner);
        QSignalSpy ended(importer, &PhotoImporterViewModifier::importEnded);
        // One item dropped, three images imported: the line counts images.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Imported 3 images to new roll: ")));

        const auto data = urlData({folder});
        QVERIFY(dragOnto(m_view.get(), *data));
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), waitLimit);

        const QList<FilmRoll> stored = rolls();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().directoryURL, std::optional<QString>(folder));
        QCOMPARE(stored.first().fileSource, FileSource::reflectionPrintScanner);
        // The new roll is selected without any further step, and all three scans belong to it.
        QCOMPARE(m_app->activity->selectedRollID(), stored.first().id);
        QCOMPARE(imageCount(stored.first().id), 3);
        QVERIFY(!m_app->activity->showError());
    }

    void borderShowsOnlyWhileTargetedAndAsked_data()
    {
        QTest::addColumn<bool>("withBorder");
        QTest::newRow("with border") << true;
        QTest::newRow("without border") << false;
    }

    void borderShowsOnlyWhileTargetedAndAsked()
    {
        QFETCH(bool, withBorder);
        auto* importer = applyImporter(withBorder);
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        const QColor accent = accentColor(m_view->palette());
        // The leftmost column, halfway down a view 200 high, is where a border would be drawn and
        // where an empty view shows its background.
        auto edgePixel = [&] { return m_view->grab().toImage().pixelColor(0, 100); };

        QVERIFY(edgePixel() != accent);
        const auto data = urlData({m_app->folder.path()});
        // The drag enters and stays, without a drop, so the view remains a target while the pixel
        // is read.
        QVERIFY(dragOnto(m_view.get(), *data, false));
        QVERIFY(importer->isTargeted());
        // One comparison serves both rows: the edge has the accent colour exactly when a border
        // was asked for. The importer counts as targeted in either case.
        QCOMPARE(edgePixel() == accent, withBorder);

        QDragLeaveEvent leave;
        QApplication::sendEvent(m_view.get(), &leave);
        QVERIFY(!importer->isTargeted());
        QVERIFY(edgePixel() != accent);
    }

    void dragsOfOtherTypesAreRefused()
    {
        auto* importer = applyImporter();
        // Holds HTML and no file addresses. The drag is refused on entering, so the view is never
        // marked as a target.
        QMimeData html;
        html.setHtml(QStringLiteral("<b>not a file</b>"));
        QVERIFY(!dragOnto(m_view.get(), html, false));
        QVERIFY(!importer->isTargeted());
    }

    void openImagesGoesIntoTheSelectedCollection()
    {
        auto* importer = applyImporter();
        const QString folder = m_app->makeScanFolder(QStringLiteral("loose"), 3);
        // result() blocks until the roll has been added, so the roll has its identifier before it
        // is selected.
        const FilmRoll collection = m_app->rollManager->addRoll(FileSource::filmScanner).result();
        m_app->activity->selectRoll(collection);
        // Together with the selected roll this sends the chosen files into that roll. The next
        // test differs in this flag.
        m_app->activity->setAddImagesToNewRoll(false);
        QSignalSpy ended(importer, &PhotoImporterViewModifier::importEnded);

        // Setting the flag is a request. The importer answers it by opening the panel a little
        // later, hence the wait for a non-null pointer.
        m_app->activity->setPresentFileImporter(true);
        QTRY_VERIFY_WITH_TIMEOUT(importer->fileImporter() != nullptr, waitLimit);
        // Two of the three scans are chosen, so a count of 2 shows that the selection was imported
        // and not the whole folder.
        chooseInPanel(importer->fileImporter(), folder,
                      {QStringLiteral("frame_01.jpg"), QStringLiteral("frame_03.jpg")});
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), waitLimit);

        // The flag is cleared once the panel has done its work. Otherwise a later request would
        // not be a change.
        QVERIFY(!m_app->activity->presentFileImporter());
        QCOMPARE(rolls().size(), 1);
        QCOMPARE(imageCount(collection.id), 2);
        QCOMPARE(m_app->activity->selectedRollID(), collection.id);
    }

    void openImagesInNewRollSelectsIt()
    {
        auto* importer = applyImporter();
        const QString folder = m_app->makeScanFolder(QStringLiteral("loose"), 2);
        const FilmRoll collection = m_app->rollManager->addRoll(FileSource::filmScanner).result();
        m_app->activity->selectRoll(collection);
        m_app->activity->setAddImagesToNewRoll(true);
        QSignalSpy ended(importer, &PhotoImporterViewModifier::importEnded);

        m_app->activity->setPresentFileImporter(true);
        QTRY_VERIFY_WITH_TIMEOUT(importer->fileImporter() != nullptr, waitLimit);
        chooseInPanel(importer->fileImporter(), folder,
                      {QStringLiteral("frame_01.jpg"), QStringLiteral("frame_02.jpg")});
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), waitLimit);

        // The collection that was selected before, plus the new roll. The selection moves to the
        // new one, which holds both images, and the old collection stays empty.
        QCOMPARE(rolls().size(), 2);
        QVERIFY(m_app->activity->selectedRollID() != collection.id);
        QCOMPARE(imageCount(m_app->activity->selectedRollID()), 2);
        QCOMPARE(imageCount(collection.id), 0);
    }

    void panelOpensFoldersAsRolls()
    {
        auto* importer = applyImporter();
        // The folders lie side by side under one parent, so that both can be selected in a single
        // listing.
        m_app->makeScanFolder(QStringLiteral("scans/roll A"), 2);
        m_app->makeScanFolder(QStringLiteral("scans/roll B"), 1);
        QSignalSpy ended(importer, &PhotoImporterViewModifier::importEnded);

        m_app->activity->setPresentFileImporter(true);
        QTRY_VERIFY_WITH_TIMEOUT(importer->fileImporter() != nullptr, waitLimit);
        chooseInPanel(importer->fileImporter(), m_app->folder.filePath(QStringLiteral("scans")),
                      {QStringLiteral("roll A"), QStringLiteral("roll B")});
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), waitLimit);

        const QList<FilmRoll> stored = rolls();
        QCOMPARE(stored.size(), 2);
        for (const FilmRoll& roll : stored)
            QVERIFY(roll.isDirectory());
        // Which of the two rolls ends up selected is left open here; the test asks only that one
        // of them is.
        QVERIFY(m_app->activity->selectedRollID().has_value());
    }

    // A double-click walks into a folder, so the panel itself says that a
    // selected folder is opened as a roll: the button follows the selection.
    void panelButtonSaysWhenFoldersAreOpened()
    {
        auto* importer = applyImporter();
        m_app->makeScanFolder(QStringLiteral("scans/roll A"), 2);
        m_app->makeScanFolder(QStringLiteral("scans/roll B"), 1);
        EditorsTestApp::makeScan(m_app->folder.filePath(QStringLiteral("scans/loose.jpg")));
        QSignalSpy ended(importer, &PhotoImporterViewModifier::importEnded);
        m_app->activity->setPresentFileImporter(true);
        QTRY_VERIFY_WITH_TIMEOUT(importer->fileImporter() != nullptr, waitLimit);
        ImageFileDialog* dialog = importer->fileImporter();
        // The pointer is set before the panel is necessarily on screen, and the note below it can
        // be visible only once the panel is.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), waitLimit);
        QVERIFY(dialog->folderNote()->isVisible());
        QCOMPARE(dialog->folderNote()->text(),
                 QStringLiteral("Select a folder and choose Open Folder: it becomes a roll of its scans."));

        // A selection to make in the panel and the button text expected for it, with the ampersand
        // marking the shortcut key.
        struct Step {
            QStringList names;
            QString button;
        };
        // The steps run in order on one open panel, so they also check that the text changes back.
        // One file among the selection is enough for the plain wording. The last step leaves roll
        // B alone selected, and the click after the loop relies on that.
        const QList<Step> steps{
            {{QStringLiteral("roll A")}, QStringLiteral("&Open Folder")},
            {{QStringLiteral("roll A"), QStringLiteral("roll B")}, QStringLiteral("&Open Folders")},
            {{QStringLiteral("loose.jpg")}, QStringLiteral("&Open")},
            {{QStringLiteral("loose.jpg"), QStringLiteral("roll B")}, QStringLiteral("&Open")},
            {{QStringLiteral("roll B")}, QStringLiteral("&Open Folder")},
        };
        for (const Step& step : steps) {
            selectInPanel(dialog, m_app->folder.filePath(QStringLiteral("scans")), step.names);
            // The button follows the selection with a possible delay, so its text is waited for.
            // Each of these selections must also leave it enabled.
            QTRY_COMPARE_WITH_TIMEOUT(dialog->openButton()->text(), step.button, waitLimit);
            QVERIFY(dialog->openButton()->isEnabled());
        }

        // The button opens the folder it names.
        dialog->openButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), waitLimit);
        const QList<FilmRoll> stored = rolls();
        // Just roll B became a roll. Roll A was selected in earlier steps, and nothing of that may
        // linger.
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().directoryURL, std::optional(m_app->folder.filePath(QStringLiteral("scans/roll B"))));
        QCOMPARE(m_app->activity->selectedRollID(), stored.first().id);
    }

    // A folder's path typed into the name field is gone into on Return, as
    // in any open panel, not made a roll: typing selects what the path
    // names as it goes, folders on the way included.
    void aTypedFolderIsGoneIntoNotOpened_data()
    {
        QTest::addColumn<QString>("folder"); // under the test's folder
        QTest::addColumn<bool>("absolute");  // typed as an absolute path, or as a name in the list
        // Typed whole, this path passes through the folder "typed", which is in the list. The
        // second row types that folder's name on its own.
        QTest::newRow("a path through a folder in the list") << QStringLiteral("typed/scans") << true;
        QTest::newRow("the name of a folder in the list") << QStringLiteral("typed") << false;
    }

    void aTypedFolderIsGoneIntoNotOpened()
    {
        QFETCH(QString, folder);
        QFETCH(bool, absolute);
        auto* importer = applyImporter();
        m_app->makeScanFolder(QStringLiteral("typed/scans"), 1);
        // The complete path in both rows, and so the directory where the panel should end up. For
        // the second row it is the folder "typed" itself.
        const QString scans = m_app->folder.filePath(folder);
        QSignalSpy ended(importer, &PhotoImporterViewModifier::importEnded);
        m_app->activity->setPresentFileImporter(true);
        QTRY_VERIFY_WITH_TIMEOUT(importer->fileImporter() != nullptr, waitLimit);
        ImageFileDialog* dialog = importer->fileImporter();
        // No names are given: the call just moves the panel to the test's folder and waits for the
        // listing, which typing needs to find matches.
        selectInPanel(dialog, m_app->folder.path(), {});
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setFocus();
        // Keys are sent one at a time, so the panel reacts to every partial path and may select
        // folders along the way, as it would for a user.
        QTest::keyClicks(name, absolute ? scans : folder);
        // The button says what Return does with the typed path.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->openButton()->text(), QStringLiteral("&Open"), waitLimit);
        // accept() is what Return leads to. It must not import the folder that typing happened to
        // select.
        dialog->accept();

        QTRY_COMPARE_WITH_TIMEOUT(dialog->directory().absolutePath(), scans, waitLimit);
        // The panel has moved but remains open, no roll was added and no import ended. All three
        // would differ if the folder had been opened as a roll.
        QVERIFY(importer->fileImporter());
        QVERIFY(dialog->isVisible());
        QCOMPARE(rolls().size(), 0);
        QVERIFY(ended.isEmpty());
        // Closes the panel, which is still open at this point, before the view and the application
        // object are torn down.
        dialog->reject();
    }

    // Chosen in the panel, then dropped again through a symbolic link: one
    // roll, and the second time it is selected again without a word.
    void aFolderAddedAgainSelectsItsRoll()
    {
        auto* importer = applyImporter();
        const QString folder = m_app->makeScanFolder(QStringLiteral("Beach Day"), 3);
        const QString link = m_app->folder.filePath(QStringLiteral("Beach link"));
        // The new link, "Beach link", points at the scan folder, so the two paths differ as text
        // and name the same folder.
        QVERIFY(QFile::link(folder, link));
        QSignalSpy ended(importer, &PhotoImporterViewModifier::importEnded);

        m_app->activity->setPresentFileImporter(true);
        QTRY_VERIFY_WITH_TIMEOUT(importer->fileImporter() != nullptr, waitLimit);
        chooseInPanel(importer->fileImporter(), m_app->folder.path(), {QStringLiteral("Beach Day")});
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, waitLimit);
        QCOMPARE(rolls().size(), 1);
        const FilmRoll beach = rolls().first();

        // An extra roll to move the selection to. Without it the folder's roll would still be
        // selected from the first import, and selecting it again could not be noticed.
        const FilmRoll collection = m_app->rollManager->addRoll(FileSource::filmScanner).result();
        // Two other spellings of the same folder: through the link, and with a slash at the end.
        // Comparing plain strings would take both for new folders.
        for (const QString& again : {link, folder + QStringLiteral("/")}) {
            m_app->activity->selectRoll(collection);
            // The spy keeps its entries across the loop, so each pass waits for one more than it
            // found.
            const qsizetype before = ended.size();
            const auto data = urlData({again});
            QVERIFY(dragOnto(m_view.get(), *data));
            QTRY_COMPARE_WITH_TIMEOUT(ended.size(), before + 1, waitLimit);
            // The folder's roll and the collection. A third would mean the folder had been added
            // twice; an image count above 3 would mean its scans had.
            QCOMPARE(rolls().size(), 2);
            QCOMPARE(m_app->activity->selectedRollID(), beach.id);
            QCOMPARE(imageCount(beach.id), 3);
            QVERIFY(!m_app->activity->showError());
        }
        // One entry for the folder's roll, in spite of its having been added three times. The
        // collection has none.
        QCOMPARE(m_app->rollManager->storageCoordinatorIDs(), QList<qint64>{*beach.id});
    }

    void onlyOnePanelForSeveralViews()
    {
        auto* first = applyImporter();
        // A second importer on the same view shares the context and sees the same flag. Both are
        // asked to open a panel, and one of them must hold back.
        auto* second = new PhotoImporterViewModifier(m_app->context, m_view.get(), RollManager::acceptedTypes(), false);
        m_app->activity->setPresentFileImporter(true);
        QTRY_VERIFY_WITH_TIMEOUT(first->fileImporter() || second->fileImporter(), waitLimit);
        QVERIFY(!(first->fileImporter() && second->fileImporter()));
        ImageFileDialog* open = first->fileImporter() ? first->fileImporter() : second->fileImporter();
        // Cancelling clears the flag as well, so the panel can be asked for again, and nothing is
        // imported.
        open->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->activity->presentFileImporter(), waitLimit);
        QCOMPARE(rolls().size(), 0);
    }

    void failingImportShowsTheAlert()
    {
        auto* importer = applyImporter();
        // An earlier error is already on show, and the new failure has to replace it. Since the
        // flag is true from the start, waiting for it would prove nothing, so the test waits for
        // the end of the import.
        m_app->activity->setLatestError(MetadataWriteError::unknown());
        m_app->activity->setShowError(true);
        QSignalSpy ended(importer, &PhotoImporterViewModifier::importEnded);

        // Nothing is created at this path. The drag is still accepted, because it carries a file
        // address; the failure comes with the import.
        const QString missing = m_app->folder.filePath(QStringLiteral("gone"));
        const auto data = urlData({missing});
        QVERIFY(dragOnto(m_view.get(), *data));
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), waitLimit);

        QVERIFY(m_app->activity->showError());
        const std::optional<MetadataWriteError> error = m_app->activity->latestError();
        QVERIFY(error.has_value());
        QCOMPARE(error->kind(), MetadataWriteError::Kind::fileImport);
        QVERIFY2(error->description().contains(u"gone"), qPrintable(error->description()));
        QCOMPARE(rolls().size(), 0);
    }

    void unreadableItemsAreNamedAndNothingIsImported()
    {
        applyImporter();
        const QString folder = m_app->makeScanFolder(QStringLiteral("good"), 1);
        QSignalSpy errors(m_app->activity.get(), &ActivityManager::showErrorChanged);

        // One good folder and one address that is not a local file. The drop is treated as a
        // whole, so the good folder is not imported either.
        const auto data = urlData({folder, QStringLiteral("https://example.org/scan.jpg")});
        QVERIFY(dragOnto(m_view.get(), *data));
        // This drop fails while its items are being read, so the test waits for the error flag.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->activity->showError(), waitLimit);

        const QString message = m_app->activity->latestError()->description();
        QVERIFY2(message.contains(u"https://example.org/scan.jpg"), qPrintable(message));
        QCOMPARE(rolls().size(), 0);
        QCOMPARE(m_app->activity->selectedRollID(), std::nullopt);
    }

    // The alert names what was dropped as the user would know it, or says
    // that nothing dropped named a file: never a data type, an empty line
    // or a whole page of text.
    void dropsThatNameNoFileSaySo_data()
    {
        // The columns are the data format offered, its raw bytes, and the full text expected in
        // the alert.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("expected");
        const QString nothingNamed = u"Nothing was imported: nothing that was dropped named a file or folder."_s;
        // Twenty characters repeated 200 times make 4000. The alert is to show the first 120, six
        // repetitions, followed by an ellipsis.
        const QByteArray page = QByteArray("Contact sheet notes ").repeated(200);
        // A line break alone holds no address, and the blanks in the next row are no path. Both
        // count as nothing named, so no empty item is listed.
        QTest::newRow("a list of addresses holding none") << u"text/uri-list"_s << QByteArray("\r\n") << nothingNamed;
        QTest::newRow("a text of blanks") << u"text/plain"_s << QByteArray("  \n\t ") << nothingNamed;
        QTest::newRow("a page of text")
            << u"text/plain"_s << page
            << u"Nothing was imported: 1 dropped item could not be read as files or folders:\n"_s
                + QString::fromLatin1(page.left(120)) + u'\u2026';
        // With two items the sentence turns to the plural and each address stands on its own line.
        QTest::newRow("two addresses of the web")
            << u"text/uri-list"_s << QByteArray("https://example.org/a.jpg\r\nhttps://example.org/b.jpg\r\n")
            << u"Nothing was imported: 2 dropped items could not be read as files or folders:\n"
               u"https://example.org/a.jpg\nhttps://example.org/b.jpg"_s;
    }

    void dropsThatNameNoFileSaySo()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, payload);
        QFETCH(QString, expected);
        // The view accepts the row's format and nothing else, so it is that form of the data which
        // gets read.
        applyImporter(false, {}, {format});
        QMimeData data;
        data.setData(format, payload);
        QVERIFY(dragOnto(m_view.get(), data));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->activity->showError(), waitLimit);
        QCOMPARE(m_app->activity->latestError()->title(), u"Import Failed"_s);
        QCOMPARE(m_app->activity->latestError()->description(), expected);
        QCOMPARE(rolls().size(), 0);
    }

    void droppedTextNamingAFolderIsImported()
    {
        // The text form is read when the view accepts plain text.
        auto* importer = applyImporter(false, {}, {QStringLiteral("text/plain")});
        const QString folder = m_app->makeScanFolder(QStringLiteral("texted"), 1);
        QSignalSpy ended(importer, &PhotoImporterViewModifier::importEnded);
        QMimeData text;
        // The text is a file URL, not a bare path, yet the roll is stored under the plain path
        // checked below.
        text.setText(QUrl::fromLocalFile(folder).toString());
        QVERIFY(dragOnto(m_view.get(), text));
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), waitLimit);
        QCOMPARE(rolls().size(), 1);
        QCOMPARE(rolls().first().directoryURL, std::optional<QString>(folder));
    }

    void importActionReplacesTheRollManagerForDrops()
    {
        // Filled in by the action through a reference. It is declared before the importer's action
        // and the test waits for the import to end, so it still exists when the action runs.
        QStringList handed;
        auto* importer = applyImporter(true, [&handed](const QStringList& paths) {
            handed = paths;
            // The action has to return a future. This one is started and finished by hand, so the
            // importer sees it as complete at once and can report the end of the import.
            QPromise<void> done;
            done.start();
            done.finish();
            return done.future();
        });
        const QString folder = m_app->makeScanFolder(QStringLiteral("acted"), 1);
        QSignalSpy ended(importer, &PhotoImporterViewModifier::importEnded);
        const auto data = urlData({folder});
        QVERIFY(dragOnto(m_view.get(), *data));
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), waitLimit);
        // The action receives plain local paths, not the URLs that were dropped. The roll manager
        // is not involved, so no roll is stored or selected.
        QCOMPARE(handed, QStringList{folder});
        QCOMPARE(rolls().size(), 0);
        QCOMPARE(m_app->activity->selectedRollID(), std::nullopt);
    }
};

// Supplies main() and runs the slots in turn. These tests need a windowing platform, since they
// show views, grab their pixels and open a file dialog.
QTEST_MAIN(PhotoImporterTests)
#include "PhotoImporterTests.moc"
