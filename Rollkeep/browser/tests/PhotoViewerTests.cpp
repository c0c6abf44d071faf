/*
 * Drives the photo viewer, its burn-in text and the folder import box as a user would, and checks
 * what they show. A test puts its rolls, photos or scans in the catalogue, opens a widget on the
 * catalogue's context, and waits for the widget's own signal before it looks at anything. Edits
 * then go through the catalogue, not the widget, so they have to come back to the widget by
 * themselves. The burn-in tests are the plain end of this: they hand a record straight to
 * PhotoView, with no viewer around it.
 */
#include "BrowserTestCase.h"
#include "CameraPicker.h"
#include "CommittingLineEdit.h"
#include "FilmDatePicker.h"
#include "FilmRollLabel.h"
#include "FolderImporter.h"
#include "LensPicker.h"
#include "PhotoMetadataView.h"
#include "PhotoView.h"
#include "ShutterSpeedField.h"
#include "ThumbnailImage.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds. An upper bound only: the waits return as soon as their signal or condition comes.
constexpr int waitLimit = 10000;

// Builds a record without storing a photo through m_catalogue, for tests that need only PhotoView.
// Camera, lens, film and exposure are left for the caller to set.
PhotoMetadata photoRecord(const QString& url)
{
    return PhotoMetadata::make(1, url, FilmRoll::collection(u"Roll"_s, FileSource::filmScanner));
}

} // namespace

// Viewers and boxes are locals of their test, so they are destroyed when it returns, before
// BrowserTestCase cleans up. One kept as a member would have to be reset first, as
// PhotoThumbnailDelegateTests does with m_table.
class PhotoViewerTests : public BrowserTestCase
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds this by its _data suffix and calls it to fill the table for burnInLines(),
    // which then runs once for each row.
    void burnInLines_data();
    void burnInLines();
    void burnInShowsOnlyWhenAskedAndLoaded();
    void viewerShowsThePhotoAndFollowsEdits();
    void viewerOfAMissingPhotoShowsTheSymbol();
    void deletedPhotoKeepsItsLastRecord();
    void showControlsIsFollowedByEveryViewer();
    void aValueBeingTypedStaysWhileThePhotoChangesElsewhere();
    void anotherCameraGivesTheLensPickerItsLenses();
    void folderBoxListsFolderRollsOnly();
    void droppedFolderBecomesAListedRoll();
};

void PhotoViewerTests::burnInLines_data()
{
    // QFETCH looks columns up by these names and types, and the << of a row must follow their
    // order.
    QTest::addColumn<PhotoMetadata>("photo");
    QTest::addColumn<QStringList>("lines");

    // The record does have a path and a roll, so this row also pins that neither of them gives a
    // line.
    QTest::newRow("nothing known: no text") << photoRecord(u"/x/a.jpg"_s) << QStringList();

    PhotoMetadata full = photoRecord(u"/x/b.jpg"_s);
    RKCamera camera = RKCamera::new_();
    camera.make = u"Nikon"_s;
    camera.model = u"F3"_s;
    RKLens prime = RKLens::new_();
    prime.make = u"Nikon"_s;
    prime.model = u"50mm"_s;
    prime.minFocalLength = 50;
    prime.maxAperture = 1.8;
    prime.minAperture = 16;
    RKFilmStock film = RKFilmStock::new_();
    film.manufacturer = u"Ilford"_s;
    film.name = u"HP5 Plus"_s;
    film.speed = 400;
    full.camera = camera;
    full.lens = prime;
    full.filmStock = film;
    full.shutterSpeed = 1.0 / 250;
    full.aperture = 2.8;
    // Differs from the lens on purpose. The prime has a minFocalLength of 50 and no upper one, so
    // the expected line says 50mm and not the photo's 35.
    full.focalLength = 35;
    // Fixed in UTC, while the expected line converts it to local time and formats it with the
    // current locale, so the row holds in whatever zone and language the test runs.
    const QDateTime taken(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    full.captureDate = taken;
    // The lines come in the order camera, lens, film, exposure, date. In the exposure line, \U
    // takes exactly eight hex digits: \U0001D4532.8 is the italic f, U+1D453, followed by 2.8.
    QTest::newRow("a prime lens decides the focal length")
        << full
        << QStringList { u"Nikon F3"_s, u"Nikon 50mm"_s, u"Ilford HP5 Plus"_s,
               u"ISO 400 1/250s \U0001D4532.8 50mm"_s,
               QLocale().toString(taken.toLocalTime(), QLocale::ShortFormat) };

    // Zero counts as unknown for these two, so no "0mm" or f-number of 0 is written. A speed of 2
    // is written as whole seconds, "2s", where 1.0 / 250 became "1/250s".
    PhotoMetadata zeros = photoRecord(u"/x/c.jpg"_s);
    zeros.shutterSpeed = 2;
    zeros.aperture = 0;
    zeros.focalLength = 0;
    QTest::newRow("zero focal length and aperture left out") << zeros << QStringList { u"2s"_s };

    PhotoMetadata fixed = photoRecord(u"/x/d.jpg"_s);
    RKLens holga = RKLens::new_();
    holga.make = u"Holga"_s;
    holga.model = u"60"_s;
    holga.minFocalLength = 60;
    // With maxAperture 8 and no minAperture the lens has a single opening, so the 4 set on the
    // photo below gives way to 8. The photo has no focal length of its own; the 60mm comes from
    // the lens.
    holga.maxAperture = 8;
    fixed.lens = holga;
    fixed.aperture = 4;
    QTest::newRow("a lens of one aperture decides the aperture")
        << fixed << QStringList { u"Holga 60"_s, u"\U0001D4538 60mm"_s };
}

void PhotoViewerTests::burnInLines()
{
    QFETCH(PhotoMetadata, photo);
    QFETCH(QStringList, lines);
    QCOMPARE(PhotoView::burnInLines(photo), lines);
}

// Two conditions must both hold for the text to appear: burn-in is asked for and the picture has
// loaded. The first view has the picture and lacks the request, the second the other way round.
void PhotoViewerTests::burnInShowsOnlyWhenAskedAndLoaded()
{
    PhotoMetadata photo = photoRecord(m_catalogue->scan(u"burn.jpg"_s, { 800, 600 }));
    photo.shutterSpeed = 1.0 / 60;
    PhotoView view(photo);
    view.resize(496, 496);
    QSignalSpy loaded(&view, &PhotoView::loaded);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(!view.burnIn()->isVisible());
    QVERIFY(loaded.wait(waitLimit));
    // Off by default, also once loaded.
    QVERIFY(view.isLoaded());
    QVERIFY(!view.burnIn()->isVisible());
    view.setMetadataBurnIn(true);
    QVERIFY(view.burnIn()->isVisible());
    // The text must stay inside the view and begin in its right half: at a width of 496, its left
    // edge lies beyond 248.
    QVERIFY(view.burnIn()->geometry().bottom() < view.height());
    QVERIFY(view.burnIn()->geometry().right() < view.width());
    QVERIFY(view.burnIn()->geometry().left() > view.width() / 2);

    // Asked before the picture is there: nothing until it has loaded.
    PhotoView unreadable(photoRecord(m_catalogue->folder.filePath(u"missing.jpg"_s)));
    unreadable.setMetadataBurnIn(true);
    unreadable.show();
    QVERIFY(QTest::qWaitForWindowExposed(&unreadable));
    // There is no signal to wait for when the state must not change, so the event loop runs for a
    // while to give a wrongly shown text time to appear.
    QTest::qWait(200);
    QVERIFY(!unreadable.isLoaded());
    QVERIFY(!unreadable.burnIn()->isVisible());
}

void PhotoViewerTests::viewerShowsThePhotoAndFollowsEdits()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const FilmRoll roll = c.collection(u"Roll 3"_s);
    FilmPhoto photo = c.photo(roll, u"scan-012.jpg"_s, { 640, 480 });
    c.defaults->setViewerBackgroundColor(ViewerBackgroundColor::medium);
    PhotoMetadataView viewer(c.context, photo.id);
    QSignalSpy shown(&viewer, &PhotoMetadataView::metadataShown);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // The record may already have been shown while the window was being exposed. wait() sees only
    // later emissions, so the count is asked first; without it the test could wait in vain.
    QVERIFY(shown.count() > 0 || shown.wait(waitLimit));
    QCOMPARE(viewer.size(), QSize(560, 680));
    QVERIFY(!viewer.showsPlaceholder());
    QCOMPARE(viewer.picture()->size(), QSize(496, 496));
    QCOMPARE(viewer.picture()->palette().color(QPalette::Window), color(ViewerBackgroundColor::medium));
    QCOMPARE(viewer.windowTitle(), u"scan-012 — Roll 3"_s);
    QVERIFY(viewer.controls()->isVisible());
    QVERIFY(!viewer.photoView()->metadataBurnIn());

    // Compared right after the setter, with no event loop in between: the viewer has to take a
    // changed setting within the call itself.
    c.defaults->setViewerBackgroundColor(ViewerBackgroundColor::black);
    QCOMPARE(viewer.picture()->palette().color(QPalette::Window), color(ViewerBackgroundColor::black));

    photo.shutterSpeed = 1.0 / 500;
    c.save(photo);
    // Unlike the setting, a saved photo reaches the viewer through the event loop, after save()
    // has returned.
    QVERIFY(shown.wait(waitLimit));
    QCOMPARE(viewer.metadata().record()->shutterSpeed, 1.0 / 500);
    // The picture holds a photo of its own, so the edit must be passed on to it too, or its
    // burn-in would keep the old speed.
    QCOMPARE(viewer.photoView()->photo().shutterSpeed, 1.0 / 500);
}

void PhotoViewerTests::viewerOfAMissingPhotoShowsTheSymbol()
{
    // An id for which this test stores no photo.
    PhotoMetadataView viewer(m_catalogue->context, 4242);
    // Listens to the query and not to metadataShown, as there is no record to show; an empty
    // result is still delivered.
    QSignalSpy delivered(viewer.query(), &QueryBindingBase::resultDelivered);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(delivered.count() > 0 || delivered.wait(waitLimit));
    QVERIFY(viewer.showsPlaceholder());
    QCOMPARE(viewer.size(), QSize(560, 680));
    QVERIFY(viewer.windowTitle().isEmpty());
    // Null, not just hidden: without a record there are no controls, so code using controls() has
    // to allow for that.
    QVERIFY(!viewer.controls());
}

// The viewer is not shown here: the record is loaded without a visible window.
void PhotoViewerTests::deletedPhotoKeepsItsLastRecord()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const FilmRoll roll = c.collection(u"Roll"_s);
    const FilmPhoto photo = c.photo(roll, u"gone.jpg"_s);
    PhotoMetadataView viewer(c.context, photo.id);
    QSignalSpy shown(&viewer, &PhotoMetadataView::metadataShown);
    QVERIFY(shown.wait(waitLimit));
    // Made after the first record has arrived, so the delivery waited for below is the one that
    // follows the deletion.
    QSignalSpy delivered(viewer.query(), &QueryBindingBase::resultDelivered);
    c.rollManager->deleteImages(QList<std::optional<qint64>> { photo.id }).waitForFinished();
    QVERIFY(delivered.wait(waitLimit));
    // The record is marked as removed but kept. Title and picture still come from it, and the
    // placeholder stays away, unlike for a photo that was not there to begin with.
    QVERIFY(viewer.metadata().isRemoved());
    QVERIFY(!viewer.showsPlaceholder());
    QCOMPARE(viewer.title(), u"gone"_s);
    QCOMPARE(viewer.photoView()->photo().id, photo.id);
}

void PhotoViewerTests::showControlsIsFollowedByEveryViewer()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const FilmRoll roll = c.collection(u"Roll"_s);
    const FilmPhoto a = c.photo(roll, u"a.jpg"_s);
    const FilmPhoto b = c.photo(roll, u"b.jpg"_s);
    PhotoMetadataView first(c.context, a.id);
    PhotoMetadataView second(c.context, b.id);
    QSignalSpy firstShown(&first, &PhotoMetadataView::metadataShown);
    QSignalSpy secondShown(&second, &PhotoMetadataView::metadataShown);
    first.show();
    second.show();
    QVERIFY(firstShown.count() > 0 || firstShown.wait(waitLimit));
    QVERIFY(secondShown.count() > 0 || secondShown.wait(waitLimit));
    QVERIFY(second.controls()->isVisible());

    // The context menu's toggle, as the user would choose it.
    QTimer::singleShot(0, this, [&] {
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QAction* toggle = menu->actions().first();
        QCOMPARE(toggle->text(), u"Show Controls"_s);
        QVERIFY(toggle->isChecked());
        toggle->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100), first.mapToGlobal(QPoint(100, 100)));
    QCoreApplication::sendEvent(&first, &event);
    // The toggle changes the shared setting and not the one viewer, which is why the second
    // viewer, whose menu was not opened, loses its controls as well.
    QVERIFY(!c.defaults->showViewControls());
    QVERIFY(!first.controls()->isVisible());
    QVERIFY(!second.controls()->isVisible());
    // Hiding the controls leaves the picture at its size.
    QCOMPARE(second.picture()->size(), QSize(496, 496));

    c.defaults->setShowViewControls(true);
    QVERIFY(first.controls()->isVisible());
    QVERIFY(second.controls()->isVisible());
}

// The photo's shutter speed and date are changed elsewhere while the user
// types a shutter speed in its viewer: the viewer shows the new date, and the
// half-typed speed is neither written nor lost; Return then writes it.
void PhotoViewerTests::aValueBeingTypedStaysWhileThePhotoChangesElsewhere()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const FilmRoll roll = c.collection(u"Roll"_s);
    FilmPhoto photo = c.photo(roll, u"frame.jpg"_s);
    // Three different speeds tell the outcomes apart: 1/60 at the start, 1/500 from elsewhere,
    // 1/125 typed in the end.
    photo.shutterSpeed = 1.0 / 60;
    c.save(photo);

    PhotoMetadataView viewer(c.context, photo.id);
    QSignalSpy shown(&viewer, &PhotoMetadataView::metadataShown);
    viewer.show();
    // Active and not just exposed, since a field gets keyboard focus only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(&viewer));
    QVERIFY(shown.count() > 0 || shown.wait(waitLimit));
    // A QPointer turns null if the field is deleted, so a viewer that rebuilt its controls for the
    // new record would be noticed below.
    QPointer<ShutterSpeedField> shutter = viewer.findChild<ShutterSpeedField*>();
    QVERIFY(shutter);
    CommittingLineEdit* text = shutter->textField();
    text->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(text->hasFocus());
    text->selectAll();
    // Half typed, yet a valid speed by itself: if it were committed too early, 1/12 would be
    // stored and the reread below would find it.
    QTest::keyClicks(text, u"1/12"_s);

    // The 30 seconds show that the date picker keeps the whole time and does not cut it to the
    // minute.
    const QDateTime pinned(QDate(2024, 5, 2), QTime(12, 0, 30), Qt::UTC);
    photo.shutterSpeed = 1.0 / 500;
    photo.captureDate = pinned;
    photo.datePinned = true;
    shown.clear();
    c.save(photo);
    QVERIFY(shown.wait(waitLimit));
    QCOMPARE(viewer.metadata().record()->shutterSpeed, 1.0 / 500);
    QVERIFY(shutter);
    QCOMPARE(viewer.findChild<ShutterSpeedField*>(), shutter.data());
    QCOMPARE(text->text(), u"1/12"_s);
    QVERIFY(text->hasFocus());
    FilmDatePicker* date = viewer.findChild<FilmDatePicker*>();
    QVERIFY(date->isToggledOn());
    QCOMPARE(date->pickerDate(), pinned);
    // Gives an unwanted write of the typed text time to reach the catalogue before the stored
    // speed is read.
    QTest::qWait(200);
    QCOMPARE(c.reread(photo)->shutterSpeed, std::optional<double>(1.0 / 500));

    // Completes "1/12" to "1/125"; Return commits it. The write ends some time later, so the
    // stored photo is read again until it matches.
    QTest::keyClicks(text, u"5"_s);
    QTest::keyClick(text, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(c.reread(photo)->shutterSpeed, std::optional<double>(1.0 / 125), waitLimit);
    // The commit must write the speed without bringing back the date from before the change
    // elsewhere.
    QCOMPARE(c.reread(photo)->captureDate, std::optional<QDateTime>(pinned));
}

void PhotoViewerTests::anotherCameraGivesTheLensPickerItsLenses()
{
    BrowserTestCatalogue& c = *m_catalogue;
    const RKCamera f3 = c.camera(u"Nikon"_s, u"F3"_s);
    const RKCamera ae1 = c.camera(u"Canon"_s, u"AE-1"_s);
    // Each camera gets one lens of its own, so the size and model of the picker's list tell which
    // camera it was filled for.
    c.link(f3, c.lens(u"Nikon"_s, u"50mm"_s, 50, std::nullopt, 1.8, 16));
    c.link(ae1, c.lens(u"Canon"_s, u"28mm"_s, 28, std::nullopt, 2.8, 22));
    const FilmRoll roll = c.collection(u"Roll"_s);
    FilmPhoto photo = c.photo(roll, u"frame.jpg"_s);
    photo.cameraID = f3.id;
    c.save(photo);

    PhotoMetadataView viewer(c.context, photo.id);
    QSignalSpy shown(&viewer, &PhotoMetadataView::metadataShown);
    viewer.show();
    QVERIFY(shown.count() > 0 || shown.wait(waitLimit));
    LensPicker* lenses = viewer.findChild<LensPicker*>();
    QVERIFY(lenses);
    QCOMPARE(lenses->camera(), std::optional<RKCamera>(f3));
    // The camera is set once the record is shown, but its lenses arrive later, so the list is
    // polled.
    QTRY_COMPARE_WITH_TIMEOUT(lenses->lenses().size(), 1, waitLimit);
    QCOMPARE(lenses->lenses().first().model, u"50mm"_s);
    CameraPicker* cameras = viewer.findChild<CameraPicker*>();
    QTRY_VERIFY_WITH_TIMEOUT(cameras->currentText().contains(u"F3"_s), waitLimit);

    photo.cameraID = ae1.id;
    c.save(photo);
    QVERIFY(shown.wait(waitLimit));
    // Asked of the same picker as before: the viewer keeps its pickers and hands them the new
    // camera.
    QCOMPARE(lenses->camera(), std::optional<RKCamera>(ae1));
    // value(0) gives a default lens while the list is still empty, where first() would not be
    // allowed.
    QTRY_COMPARE_WITH_TIMEOUT(lenses->lenses().value(0).model, u"28mm"_s, waitLimit);
    QCOMPARE(lenses->lenses().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(cameras->currentText().contains(u"AE-1"_s), waitLimit);
}

void PhotoViewerTests::folderBoxListsFolderRollsOnly()
{
    BrowserTestCatalogue& c = *m_catalogue;
    // A roll that is no folder. With only this one in the catalogue the box must still show its
    // prompt.
    c.collection(u"Loose"_s);
    FolderImporter box(c.context);
    QSignalSpy delivered(box.query(), &QueryBindingBase::resultDelivered);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(delivered.count() > 0 || delivered.wait(waitLimit));
    QVERIFY(box.showsPrompt());
    QVERIFY(box.labels().isEmpty());
    const QSize size = box.size();

    for (int index = 0; index < 12; ++index) {
        const QString folder = QFileInfo(c.scan(u"roll%1/frame.jpg"_s.arg(index))).absolutePath();
        // Waits for each roll before adding the next, so they are stored in the order of their
        // numbers.
        c.rollManager->addRoll(folder, FileSource::filmScanner).waitForFinished();
    }
    QTRY_COMPARE_WITH_TIMEOUT(box.labels().size(), 12, waitLimit);
    QVERIFY(!box.showsPrompt());
    // Twelve rolls must not make the box grow: it keeps the size it had with the prompt.
    QCOMPARE(box.size(), size);
    QCOMPARE(box.labels().first()->roll().name, u"roll0"_s);
}

void PhotoViewerTests::droppedFolderBecomesAListedRoll()
{
    BrowserTestCatalogue& c = *m_catalogue;
    FolderImporter box(c.context);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QString folder = QFileInfo(c.scan(u"Beach Day/frame1.jpg"_s)).absolutePath();
    // A second scan in the same folder: the drop must still give one roll, not one for each file.
    c.scan(u"Beach Day/frame2.jpg"_s);

    // The events only point to this data and do not own it, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(folder) });
    const QPoint centre = box.rect().center();
    // A drop is preceded by its drag entering the widget. Drag events start out ignored, so
    // isAccepted() is true only if the box took it.
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &drop);
    QVERIFY(drop.isAccepted());

    // The drop is accepted before the roll exists; adding it finishes later, and the new roll then
    // becomes the selected one.
    QTRY_COMPARE_WITH_TIMEOUT(box.labels().size(), 1, waitLimit);
    QCOMPARE(box.labels().first()->roll().name, u"Beach Day"_s);
    QTRY_COMPARE_WITH_TIMEOUT(c.activity->selectedRollID(), box.labels().first()->roll().id, waitLimit);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file
// and not in a header.
QTEST_MAIN(PhotoViewerTests)
#include "PhotoViewerTests.moc"
