/*
 * Shows photo records in a MetadataPreview and checks the text of its rows, which are looked up by
 * section title and row label. Fixed helper records supply the values in the simpler tests. The
 * last test instead edits a real roll in the catalogue and compares three things photo by photo:
 * the preview, what FilmRollWriter collates, and the dates read back from the database. The test
 * functions work through an EditorsTestApp that init() builds and cleanup() destroys, so no
 * catalogue or roll carries over between them.
 */
#include "EditorsTestApp.h"
#include "FilmRollWriter.h"
#include "MetadataPreview.h"
#include "ObservedQueries.h"

#include <QLabel>
#include <QTest>

namespace {

// The text a row shows when it has no value. It differs from the marker cell() returns when the
// row itself is not there.
const QString dash = QStringLiteral("\u2014");

// The rows that go blank when the camera is missing. "Software:" sits in the same section but is
// filled from the film and its process, so it is checked separately.
const QStringList cameraRows{QStringLiteral("Make:"), QStringLiteral("Model:"), QStringLiteral("Unique Model:"),
                             QStringLiteral("Serial Number:")};
// Some labels, such as "Make:", also occur in the camera section, which is why a lookup needs the
// section as well as the label.
const QStringList lensRows{QStringLiteral("Make:"), QStringLiteral("Model:"), QStringLiteral("Serial Number:"),
                           QStringLiteral("Lens Info:")};
const QString basic = QStringLiteral("Basic");
const QString cameraSection = QStringLiteral("EXIF \u2014 Camera");
const QString lensSection = QStringLiteral("EXIF \u2014 Lens");
const QString exposure = QStringLiteral("EXIF \u2014 Exposure");

RKCamera camera()
{
    RKCamera camera;
    camera.id = 1;
    camera.make = QStringLiteral("Nikon");
    camera.model = QStringLiteral("F3");
    camera.serialNumber = QStringLiteral("1234");
    return camera;
}

// maxFocalLength stays unset, which makes this a prime. Apertures are f-numbers, so the maximum
// (1.8) is the smaller number and the minimum (16) the larger. No serial number is set, and its
// row is expected to show a dash.
RKLens primeLens()
{
    RKLens lens;
    lens.id = 1;
    lens.make = QStringLiteral("Nikon");
    lens.model = QStringLiteral("Nikkor 50mm");
    lens.minFocalLength = 50;
    lens.maxAperture = 1.8;
    lens.minAperture = 16;
    return lens;
}

RKFilmStock stock()
{
    RKFilmStock film;
    film.id = 1;
    film.manufacturer = QStringLiteral("Kodak");
    film.name = QStringLiteral("Portra");
    film.speed = 1600;
    film.colorBalance = RKFilmStock::ColorBalance::daylight;
    return film;
}

FilmProcess c41()
{
    FilmProcess process;
    process.id = 2;
    process.process = QStringLiteral("C-41");
    return process;
}

// The compensation belongs to the roll, not to the photo. The photo's focal length of 35 differs
// from the lens's 50, so a test can tell which of the two the preview used.
PhotoMetadata photo(double exposureCompensation = 0)
{
    FilmRoll roll = FilmRoll::collection(QStringLiteral("Roll 1"), FileSource::filmScanner);
    roll.id = 1;
    roll.exposureCompensation = exposureCompensation;
    return PhotoMetadata::make(7, QStringLiteral("/scans/frame_01.jpg"), roll, stock(), camera(), primeLens(), c41(),
                               QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC), false, 35, 5.6, 1.0 / 250);
}

} // namespace

class MetadataPreviewTests : public QObject {
    Q_OBJECT

private:
    // Declared before m_app so that it is destroyed after it: the directory handed to
    // isolateSettings() outlives the app.
    QTemporaryDir m_config;
    std::unique_ptr<EditorsTestApp> m_app;

    // A missing row yields a marker text instead of a null pointer, so the comparison in the
    // calling test fails with a readable message and cannot be mistaken for a dash.
    static QString cell(const MetadataPreview& preview, const QString& section, const QString& label)
    {
        const QLabel* value = preview.valueLabel(section, label);
        return value ? value->text() : QStringLiteral("<no row>");
    }

    // The preview shows what the writer writes and what the table lists,
    // for every photo of the roll.
    void expectPreviewAgreesWithTheWriter(const FilmRoll& roll, const QList<PhotoMetadata>& photos)
    {
        // The writer is given just the roll's id, not the photos in the list, so the comparison
        // below is between two separate readings.
        FilmRollWriter writer(roll.id);
        writer.collateMetadata(m_app->queue(), true, true).waitForFinished();
        const QList<CameraMetadata> written = writer.metadata().result();
        // A failing QCOMPARE or QVERIFY returns from this helper alone. Callers must look at
        // QTest::currentTestFailed() before going on.
        QCOMPARE(written.size(), photos.size());

        for (const PhotoMetadata& shown : photos) {
            MetadataPreview preview(m_app->context, shown);
            // Whatever the preview might have asked of the catalogue has been
            // answered and delivered once a read queued after it is done.
            const QFuture<void> drained = m_app->queue().readAsync([](Database&) {});
            // QTRY_VERIFY runs the event loop while it waits for the read. The processEvents()
            // after it delivers what was posted in the meantime, so the preview is compared in its
            // settled state.
            QTRY_VERIFY(drained.isFinished());
            QCoreApplication::processEvents();
            // Records are paired by source URL, so the order in which the writer returns them does
            // not matter.
            const auto match = std::find_if(written.cbegin(), written.cend(), [&](const CameraMetadata& record) {
                return record.sourceURL() == shown.url;
            });
            QVERIFY(match != written.cend());
            QVERIFY(*preview.metadata() == *match);
            QCOMPARE(match->captureDate.wrappedValue(), shown.captureDate);
            // The stored date is turned into local time before formatting, so the expected text
            // holds in whatever time zone the test runs. QLocale() is the default locale set in
            // initTestCase().
            QCOMPARE(cell(preview, basic, QStringLiteral("Capture Date:")),
                     shown.captureDate ? QLocale().toString(shown.captureDate->toLocalTime(), QLocale::ShortFormat)
                                       : dash);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        isolateSettings(m_config);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Runs before each test function and each data row. The style is set every time because
    // apertureStyleIsFollowedLive() switches it to ratio, while other tests expect texts such as
    // "f/5.6".
    void init()
    {
        m_app = std::make_unique<EditorsTestApp>();
        m_app->defaults->setApertureStyle(ApertureFormat::Style::fStop);
    }

    void cleanup() { m_app.reset(); }

    void withoutPhotoEveryRowShowsADash()
    {
        MetadataPreview preview(m_app->context, std::nullopt);
        // The value labels are found by object name, of the form "section/label:". The count is
        // checked first, since an empty list would let the loop below pass without checking
        // anything.
        const QList<QLabel*> cells = preview.findChildren<QLabel*>(QRegularExpression(QStringLiteral(".+/.+:")));
        QCOMPARE(cells.size(), 20);
        for (const QLabel* value : cells) {
            QCOMPARE(value->text(), dash);
            // A dash cannot be selected, whereas a real value can;
            // photoValuesAreShownAsTheWriterHasThem() checks the other half.
            QCOMPARE(value->textInteractionFlags(), Qt::NoTextInteraction);
        }
    }

    // Names come as they are: markup in a model's name is shown, not drawn.
    void namesWithMarkupAreShownAsPlainText()
    {
        FilmRoll roll = FilmRoll::collection(QStringLiteral("Roll 1"), FileSource::filmScanner);
        roll.id = 1;
        RKCamera marked = camera();
        marked.model = QStringLiteral("<b>F3</b> <img src=logo.png>");
        const PhotoMetadata withMarkup = PhotoMetadata::make(7, QStringLiteral("/scans/<b>x</b>.jpg"), roll, stock(),
            marked, primeLens(), c41(), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC), false, 35, 5.6, 1.0 / 250);
        MetadataPreview preview(m_app->context, withMarkup);
        const QLabel* model = preview.valueLabel(cameraSection, QStringLiteral("Model:"));
        QVERIFY(model);
        QCOMPARE(model->text(), QStringLiteral("<b>F3</b> <img src=logo.png>"));
        // text() returns the raw string even when the label would draw it as rich text, so the
        // format has to be checked too. A QLabel left at its default would detect the tags and
        // render them.
        QCOMPARE(model->textFormat(), Qt::PlainText);
    }

    void photoValuesAreShownAsTheWriterHasThem()
    {
        MetadataPreview preview(m_app->context, photo(1.5));
        QCOMPARE(cell(preview, basic, QStringLiteral("Metadata Software:")), QStringLiteral("Rollkeep"));
        QCOMPARE(cell(preview, basic, QStringLiteral("File Source:")), QStringLiteral("Film Scanner"));
        QCOMPARE(cell(preview, cameraSection, QStringLiteral("Unique Model:")), QStringLiteral("Nikon F3"));
        QCOMPARE(cell(preview, cameraSection, QStringLiteral("Serial Number:")), QStringLiteral("1234"));
        QCOMPARE(cell(preview, cameraSection, QStringLiteral("Software:")), QStringLiteral("Kodak Portra (C-41)"));
        // Built from the lens record: 50 gives "50mm", and apertures 1.8 and 16 give "f/1.8–16".
        QCOMPARE(cell(preview, lensSection, QStringLiteral("Lens Info:")), QStringLiteral("50mm f/1.8\u201316"));
        QCOMPARE(cell(preview, lensSection, QStringLiteral("Serial Number:")), dash);
        QCOMPARE(cell(preview, exposure, QStringLiteral("ISO:")), QStringLiteral("1600"));
        QCOMPARE(cell(preview, exposure, QStringLiteral("Shutter Speed:")), QStringLiteral("1/250s"));
        QCOMPARE(cell(preview, exposure, QStringLiteral("Aperture:")), QStringLiteral("f/5.6"));
        QCOMPARE(cell(preview, exposure, QStringLiteral("F-Number:")), QStringLiteral("f/5.6"));
        QCOMPARE(cell(preview, exposure, QStringLiteral("Exposure Compensation:")), QStringLiteral("+1.5"));
        // A prime lens decides the focal length, whatever the photo says.
        QCOMPARE(cell(preview, exposure, QStringLiteral("Focal Length:")), QStringLiteral("50mm"));
        QCOMPARE(cell(preview, exposure, QStringLiteral("Light Source:")), QStringLiteral("Daylight"));
        QCOMPARE(cell(preview, exposure, QStringLiteral("White Balance:")), QStringLiteral("Manual"));
        // The pointer can be used without a check because the ISO comparison above has already
        // failed the test if the row is missing.
        QVERIFY(preview.valueLabel(exposure, QStringLiteral("ISO:"))->textInteractionFlags()
                & Qt::TextSelectableByMouse);
    }

    void exposureCompensationSigns_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero has no sign") << 0.0 << QStringLiteral("0");
        QTest::newRow("positive has a plus") << 1.5 << QStringLiteral("+1.5");
        QTest::newRow("negative keeps its minus") << -0.5 << QStringLiteral("-0.5");
    }

    void exposureCompensationSigns()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        MetadataPreview preview(m_app->context, photo(value));
        QCOMPARE(cell(preview, exposure, QStringLiteral("Exposure Compensation:")), shown);
    }

    void missingModelsShowDashesInTheirRows()
    {
        // The film stock stays in place, so the dashes expected below for film rows come from the
        // missing process alone.
        PhotoMetadata bare = photo();
        bare.camera.reset();
        bare.lens.reset();
        bare.filmProcess.reset();
        MetadataPreview preview(m_app->context, bare);
        for (const QString& label : cameraRows)
            QCOMPARE(cell(preview, cameraSection, label), dash);
        for (const QString& label : lensRows)
            QCOMPARE(cell(preview, lensSection, label), dash);
        // A film stock without a process gives no film record.
        QCOMPARE(cell(preview, cameraSection, QStringLiteral("Software:")), dash);
        for (const QString& label : {QStringLiteral("ISO:"), QStringLiteral("Light Source:"), QStringLiteral("White Balance:")})
            QCOMPARE(cell(preview, exposure, label), dash);
        // Without the prime lens the photo's own values stand.
        QCOMPARE(cell(preview, exposure, QStringLiteral("Focal Length:")), QStringLiteral("35mm"));
        QCOMPARE(cell(preview, exposure, QStringLiteral("Aperture:")), QStringLiteral("f/5.6"));
    }

    void apertureStyleIsFollowedLive()
    {
        MetadataPreview preview(m_app->context, photo());
        // The preview already exists when the style changes, and the rows are compared at once
        // without waiting, so the change has to reach the labels synchronously.
        m_app->defaults->setApertureStyle(ApertureFormat::Style::ratio);
        QCOMPARE(cell(preview, exposure, QStringLiteral("Aperture:")), QStringLiteral("1\u22365.6"));
        QCOMPARE(cell(preview, exposure, QStringLiteral("F-Number:")), QStringLiteral("1\u22365.6"));
        QCOMPARE(cell(preview, lensSection, QStringLiteral("Lens Info:")), QStringLiteral("50mm 1\u22361.8\u201316"));
    }

    // The photos' stored dates are not what stepping from the roll's date
    // would give (set by hand, or the photos came after the roll was dated):
    // the writer writes the stored dates, and so the preview shows them.
    // Then a scan joins the watched roll: the roll's dates are stepped again
    // and all three still agree.
    void previewAgreesWithTheWriter()
    {
        const QString folder = m_app->makeScanFolder(QStringLiteral("roll"), 3);
        FilmRoll roll = m_app->rollManager->addRoll(folder, FileSource::filmScanner).result();
        const QDateTime rollDate(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC);
        const QDateTime ownDate(QDate(2023, 2, 3), QTime(14, 5, 6), Qt::UTC);
        // After this, frame_01 is pinned to 2023-02-03 14:05:06, frame_03 stands at 08:00 on the
        // roll's day, an hour before the roll's own date, and frame_02 keeps the date it had.
        // Writing the rows directly leaves them unstepped, as the checks after the first
        // comparison confirm.
        m_app->queue().write([&](Database& database) {
            database.execute(QStringLiteral("UPDATE filmRoll SET captureDate = ?, dateAdvance = 60 WHERE id = ?"),
                             {rollDate, *roll.id});
            database.execute(
                QStringLiteral("UPDATE filmPhoto SET captureDate = ?, datePinned = 1 WHERE filename = 'frame_01'"),
                {ownDate});
            database.execute(QStringLiteral("UPDATE filmPhoto SET captureDate = ? WHERE filename = 'frame_03'"),
                             {rollDate.addSecs(-3600)});
        });
        // Each call reads the catalogue afresh. Ordering by filename is what lets first(), at(1)
        // and last() stand for particular frames.
        const auto readPhotos = [&] {
            return m_app->queue().read(
                [&](Database& database) { return PhotoMetadata::filterFilmRoll(database, roll.id, QStringLiteral("ORDER BY m.filename")); });
        };
        QList<PhotoMetadata> photos = readPhotos();
        QCOMPARE(photos.size(), 3);
        expectPreviewAgreesWithTheWriter(roll, photos);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(photos.first().captureDate, std::optional<QDateTime>(ownDate));
        QCOMPARE(photos.last().captureDate, std::optional<QDateTime>(rollDate.addSecs(-3600)));

        EditorsTestApp::makeScan(folder + QStringLiteral("/frame_04.jpg"));
        // Waits for the new file to be picked up, since nothing here tells the app about it. The
        // count alone could be right before the dates are stepped, so the last date is awaited
        // too: 14:05:06 plus 3 × 60 s is 14:08:06. The assignment leaves in photos the reading
        // that met the condition.
        QTRY_VERIFY_WITH_TIMEOUT((photos = readPhotos()).size() == 4 && photos.last().captureDate == ownDate.addSecs(180),
                                 20000);
        expectPreviewAgreesWithTheWriter(roll, photos);
        if (QTest::currentTestFailed())
            return;
        // Counted on from the pinned first frame.
        QCOMPARE(photos.at(1).captureDate, std::optional<QDateTime>(ownDate.addSecs(60)));
        // frame_03's earlier date was not pinned, so stepping replaced it: 14:05:06 plus 2 × 60 s
        // is 14:07:06.
        QCOMPARE(photos.at(2).captureDate, std::optional<QDateTime>(ownDate.addSecs(120)));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// declaration.
QTEST_MAIN(MetadataPreviewTests)
#include "MetadataPreviewTests.moc"
