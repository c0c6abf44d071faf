/*
 * Checks the camera, lens and film stock pickers against a catalogue built afresh for each test:
 * which rows they list, which one is current and what a choice writes. A test fills the records,
 * takes the metadata of a roll or of photos, builds pickers on it and waits for their rows, which
 * arrive while the event loop runs. choose() then plays the user, and the test reads the record
 * again to see the write. Two fixed rows lead the list, so the first model is row 2 unless the
 * picker is inline.
 */
#include "CameraPicker.h"
#include "EditorTestCatalogue.h"
#include "FilmList.h"
#include "FilmStockPicker.h"
#include "LensPicker.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// What a user choice in the list does: the row becomes current and the
// picker hears that it was chosen.
void choose(QComboBox* picker, int row)
{
    // QComboBox emits activated() for a user's action but not for setCurrentIndex(), so the signal
    // is sent by hand. The row is made current first, so that a slot reading currentIndex()
    // already finds the new row.
    picker->setCurrentIndex(row);
    Q_EMIT picker->activated(row);
}

// The result includes the two leading rows, which callers drop with mid(2).
QStringList rowTexts(const QComboBox* picker)
{
    QStringList texts;
    for (int row = 0; row < picker->count(); ++row)
        texts << picker->itemText(row);
    return texts;
}

// Flattens the set of table names carried by each emission into one list. A table changed in two
// emissions appears twice, so comparing with a one-element list also proves that there was a
// single change. The order within one set is unspecified.
QStringList changedTables(const QSignalSpy& spy)
{
    QStringList tables;
    for (const QList<QVariant>& arguments : spy)
        tables << arguments.at(0).value<QSet<QString>>().values();
    return tables;
}

} // namespace

class ModelPickerTests : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_config;
    // Exists only between init() and cleanup(). The pickers are locals of the test functions, so
    // they are destroyed before cleanup() takes away the context they were given.
    std::unique_ptr<EditorTestCatalogue> m_records;

    AppContext& context() { return m_records->context; }

private Q_SLOTS:
    void initTestCase() { useTestSettings(m_config); }
    // Qt Test calls this before each test function and before each row of a data-driven one, so
    // row counts and IDs never carry over.
    void init() { m_records = std::make_unique<EditorTestCatalogue>(); }
    void cleanup() { m_records.reset(); }

    void emptyCatalogue()
    {
        const qint64 rollID = m_records->addRoll();
        const FilmRollMetadata roll = m_records->rollMetadata(rollID);
        CameraPicker cameras(context(), roll);
        LensPicker lenses(context(), roll);
        FilmStockPicker films(context(), roll);
        // An empty list has two rows before and after loading, so waiting for a count would prove
        // nothing. The film list's own signal shows that the load has finished.
        QSignalSpy filmsShown(films.filmList(), &FilmList::filmsChanged);
        QVERIFY(filmsShown.wait(5000));
        // The element type is spelled out because the three addresses have different types and no
        // common one would be deduced.
        for (ModelPicker* picker : std::initializer_list<ModelPicker*> { &cameras, &lenses, &films }) {
            QCOMPARE(picker->count(), 2); // "From Filename" and the divider
            QCOMPARE(picker->itemText(0), QStringLiteral("From Filename"));
            QCOMPARE(picker->currentIndex(), 0);
        }
        QVERIFY(!lenses.isEnabled());
        QCOMPARE(lenses.toolTip(), QStringLiteral("The default lens for this roll"));
    }

    void camerasByMakeThenModel()
    {
        // Added in neither make nor model order, so rows left in order of insertion would fail the
        // comparison.
        m_records->addCamera(QStringLiteral("Pentax"), QStringLiteral("MX"));
        m_records->addCamera(QStringLiteral("Nikon"), QStringLiteral("FM2"));
        m_records->addCamera(QStringLiteral("Nikon"), QStringLiteral("F3"));
        CameraPicker picker(context(), Binding<std::optional<RKCamera>>::constant(std::nullopt));
        // Three cameras and the two leading rows make 5.
        QTRY_COMPARE(picker.count(), 5);
        QCOMPARE(rowTexts(&picker).mid(2),
            QStringList({ QStringLiteral("Nikon F3"), QStringLiteral("Nikon FM2"), QStringLiteral("Pentax MX") }));
        // Inline, the list has one leading row fewer: the count drops from 5 to 4 and the first
        // camera moves from row 2 to row 1.
        picker.setInline(true);
        QCOMPARE(picker.count(), 4);
        QCOMPARE(picker.itemText(1), QStringLiteral("Nikon F3"));
    }

    void filmOrderFollowsTheSetting_data()
    {
        QTest::addColumn<bool>("bySpeed");
        QTest::addColumn<QStringList>("expected");
        // The three films of speed 400 tie and fall back to name order: Delta, HP5, Tri-X. Ektar
        // at 100 comes before them and the other Delta, at 3200, after them.
        QTest::newRow("by speed") << true
                                  << QStringList { QStringLiteral("Kodak Ektar"), QStringLiteral("Ilford Delta"),
                                         QStringLiteral("Ilford HP5"), QStringLiteral("Kodak Tri-X"),
                                         QStringLiteral("Ilford Delta") };
        // The two Delta rows read the same, so these texts cannot show which comes first; the test
        // compares the speeds for that.
        QTest::newRow("by name") << false
                                 << QStringList { QStringLiteral("Ilford Delta"), QStringLiteral("Ilford Delta"),
                                        QStringLiteral("Ilford HP5"), QStringLiteral("Kodak Ektar"),
                                        QStringLiteral("Kodak Tri-X") };
    }

    void filmOrderFollowsTheSetting()
    {
        QFETCH(bool, bySpeed);
        QFETCH(QStringList, expected);
        m_records->addFilmStock(QStringLiteral("Ilford"), QStringLiteral("Delta"), 3200);
        m_records->addFilmStock(QStringLiteral("Kodak"), QStringLiteral("Tri-X"), 400);
        m_records->addFilmStock(QStringLiteral("Ilford"), QStringLiteral("HP5"), 400);
        m_records->addFilmStock(QStringLiteral("Kodak"), QStringLiteral("Ektar"), 100);
        m_records->addFilmStock(QStringLiteral("Ilford"), QStringLiteral("Delta"), 400);
        // Set before the picker is built, so its first load already uses the order under test.
        m_records->defaults().setSortFilmBySpeed(bySpeed);
        FilmStockPicker picker(context(), Binding<std::optional<RKFilmStock>>::constant(std::nullopt));
        QTRY_COMPARE(picker.count(), 7);
        QCOMPARE(rowTexts(&picker).mid(2), expected);
        // The speeds tell the two Deltas apart. By name, 400 comes before 3200, followed by HP5 at
        // 400, Ektar at 100 and Tri-X at 400.
        QList<qint64> speeds;
        for (const RKFilmStock& film : picker.filmList()->films())
            speeds << film.speed;
        QCOMPARE(speeds, bySpeed ? QList<qint64>({ 100, 400, 400, 400, 3200 }) : QList<qint64>({ 400, 3200, 400, 100, 400 }));
    }

    // A camera chosen for a roll clears its lens in the same write; the lens
    // picker made again for the new camera lists that camera's lenses.
    void cameraChoiceClearsTheLens()
    {
        const qint64 nikonID = m_records->addCamera(QStringLiteral("Nikon"), QStringLiteral("F3"));
        const qint64 pentaxID = m_records->addCamera(QStringLiteral("Pentax"), QStringLiteral("MX"));
        const qint64 nikkorID = m_records->addLens(QStringLiteral("Nikon"), QStringLiteral("Nikkor 50"));
        const qint64 smcID = m_records->addLens(QStringLiteral("Pentax"), QStringLiteral("SMC 50"));
        // Each lens is linked to one camera, so a lens list for either camera holds one model
        // though the catalogue has two.
        m_records->link(nikonID, nikkorID);
        m_records->link(pentaxID, smcID);
        const qint64 rollID = m_records->addRoll();
        m_records->updateRoll(rollID, [&](FilmRoll& roll) {
            roll.cameraID = nikonID;
            roll.lensID = nikkorID;
        });

        const FilmRollMetadata roll = m_records->rollMetadata(rollID);
        CameraPicker cameras(context(), roll);
        LensPicker lenses(context(), roll);
        QTRY_COMPARE(cameras.count(), 4);
        // Two leading rows and the one lens linked to the Nikon.
        QTRY_COMPARE(lenses.count(), 3);
        QCOMPARE(cameras.currentText(), QStringLiteral("Nikon F3"));
        QCOMPARE(lenses.currentText(), QStringLiteral("Nikkor 50"));
        QVERIFY(lenses.isEnabled());

        // Rows 0 and 1 are the leading ones and row 2 is the Nikon F3, so row 3 is the Pentax MX.
        choose(&cameras, 3);
        QCOMPARE(m_records->roll(rollID).cameraID, std::optional(pentaxID));
        QCOMPARE(m_records->roll(rollID).lensID, std::nullopt);
        QCOMPARE(cameras.currentText(), QStringLiteral("Pentax MX"));

        // The lens picker is given the new camera by hand here. Its count is 3 for either camera,
        // so the wait is for the text of row 2, which changes from the Nikkor to the SMC.
        lenses.setCamera(m_records->camera(pentaxID));
        QTRY_COMPARE(lenses.itemText(2), QStringLiteral("SMC 50"));
        QCOMPARE(lenses.count(), 3);

        // Built on metadata read again after the camera choice, when the roll has no lens, hence
        // row 0 is current.
        LensPicker rebuilt(context(), m_records->rollMetadata(rollID));
        QTRY_COMPARE(rebuilt.count(), 3);
        QCOMPARE(rebuilt.currentIndex(), 0);
        choose(&rebuilt, 2);
        QCOMPARE(m_records->roll(rollID).lensID, std::optional(smcID));

        // The roll has the SMC lens again by now, so going back to "From Filename" must clear the
        // camera and, once more, the lens.
        choose(&cameras, 0);
        QCOMPARE(m_records->roll(rollID).cameraID, std::nullopt);
        QCOMPARE(m_records->roll(rollID).lensID, std::nullopt);
    }

    void lensPickerNeedsACameraWithLenses()
    {
        m_records->addLens(QStringLiteral("Nikon"), QStringLiteral("Nikkor 50"));
        const qint64 bareID = m_records->addCamera(QStringLiteral("Nikon"), QStringLiteral("F3"));
        const qint64 rollID = m_records->addRoll();

        LensPicker noCamera(context(), m_records->rollMetadata(rollID));
        // The camera is set between the two pickers: noCamera keeps metadata read before this
        // write, and bareCamera gets metadata with a camera that has no linked lens. The Nikkor in
        // the catalogue belongs to neither list.
        m_records->updateRoll(rollID, [&](FilmRoll& roll) { roll.cameraID = bareID; });
        LensPicker bareCamera(context(), m_records->rollMetadata(rollID));
        QSignalSpy shown(bareCamera.model(), &QAbstractItemModel::modelReset);
        // Both lists arrive empty: a camera is needed, and its lenses linked.
        QTest::qWait(0);
        QTRY_VERIFY(bareCamera.lenses().isEmpty() && noCamera.lenses().isEmpty());
        QVERIFY(!noCamera.isEnabled());
        QVERIFY(!bareCamera.isEnabled());
        QCOMPARE(bareCamera.count(), 2);
    }

    // A list that changes in the catalogue, or a choice not among the rows,
    // writes nothing.
    void onlyAChoiceWrites()
    {
        const qint64 nikonID = m_records->addCamera(QStringLiteral("Nikon"), QStringLiteral("F3"));
        const qint64 lensID = m_records->addLens(QStringLiteral("Zeiss"), QStringLiteral("Planar"));
        const qint64 rollID = m_records->addRoll();
        m_records->updateRoll(rollID, [&](FilmRoll& roll) {
            roll.cameraID = nikonID;
            roll.lensID = lensID; // not linked to the camera
        });
        const FilmRollMetadata roll = m_records->rollMetadata(rollID);
        CameraPicker cameras(context(), roll);
        LensPicker lenses(context(), roll);
        QTRY_COMPARE(cameras.count(), 3);

        // The spy starts after the records are set up, so it holds just the changes made from here
        // on.
        QSignalSpy writes(&m_records->queue(), &DatabaseQueue::databaseChanged);
        // Canon sorts before Nikon, which pushes the F3 from row 2 to row 3. The current text must
        // follow the camera and not the row number, and the shift must not be taken for a choice.
        m_records->addCamera(QStringLiteral("Canon"), QStringLiteral("AE-1"));
        QTRY_COMPARE(cameras.count(), 4);
        QCOMPARE(cameras.currentText(), QStringLiteral("Nikon F3"));
        // A write to the roll would add a second entry. The check comes after the new row has
        // appeared, when the picker has already reacted to the change.
        QCOMPARE(changedTables(writes), QStringList { QStringLiteral("camera") });
        // The roll's lens is not among the camera's (none): no row chosen.
        QVERIFY(lenses.lenses().isEmpty());
        QCOMPARE(m_records->roll(rollID).lensID, std::optional(lensID));
    }

    // Several photos: the first photo's model is shown; a choice goes to all
    // of them, a camera clearing all their lenses.
    void severalPhotos()
    {
        const qint64 nikonID = m_records->addCamera(QStringLiteral("Nikon"), QStringLiteral("F3"));
        const qint64 pentaxID = m_records->addCamera(QStringLiteral("Pentax"), QStringLiteral("MX"));
        const qint64 lensID = m_records->addLens(QStringLiteral("Nikon"), QStringLiteral("Nikkor 50"));
        const qint64 filmID = m_records->addFilmStock(QStringLiteral("Kodak"), QStringLiteral("Portra"), 400);
        const qint64 rollID = m_records->addRoll();
        // The third photo stays out of the pickers' metadata and shows that a choice reaches no
        // further than the photos given.
        const QList<qint64> photoIDs
            = m_records->addPhotos(rollID, { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
        m_records->updatePhoto(photoIDs[0], [&](FilmPhoto& photo) { photo.cameraID = pentaxID; });
        m_records->updatePhoto(photoIDs[1], [&](FilmPhoto& photo) {
            photo.cameraID = nikonID;
            photo.lensID = lensID;
        });
        const QList<PhotoMetadata> photos = m_records->photoMetadata(photoIDs.mid(0, 2));

        CameraPicker cameras(context(), photos);
        QTRY_COMPARE(cameras.count(), 4);
        QCOMPARE(cameras.currentText(), QStringLiteral("Pentax MX"));
        // Row 2 is the Nikon F3. The second photo has that camera already, yet its lens must be
        // cleared like the others'.
        choose(&cameras, 2);
        for (qint64 id : photoIDs.mid(0, 2)) {
            QCOMPARE(m_records->photo(id).cameraID, std::optional(nikonID));
            QCOMPARE(m_records->photo(id).lensID, std::nullopt);
        }
        QCOMPARE(m_records->photo(photoIDs[2]).cameraID, std::nullopt);

        FilmStockPicker films(context(), photos);
        QTRY_COMPARE(films.count(), 3);
        // The expected message has to be registered before the choice that logs it. Qt Test fails
        // the test if it never comes, so this checks the number of photos too.
        QTest::ignoreMessage(QtInfoMsg, "Setting film for 2 photos");
        choose(&films, 2);
        QCOMPARE(m_records->photo(photoIDs[0]).filmStockID, std::optional(filmID));
        QCOMPARE(m_records->photo(photoIDs[1]).filmStockID, std::optional(filmID));
        QCOMPARE(m_records->photo(photoIDs[2]).filmStockID, std::nullopt);

        // With no photos there is no first model to show, so row 0 is current. The films are still
        // listed, and choosing one logs a count of 0 and leaves the photos alone.
        FilmStockPicker nothing(context(), QList<PhotoMetadata>());
        QTRY_COMPARE(nothing.count(), 3);
        QCOMPARE(nothing.currentIndex(), 0);
        QTest::ignoreMessage(QtInfoMsg, "Setting film for 0 photos");
        choose(&nothing, 2);
        QCOMPARE(m_records->photo(photoIDs[2]).filmStockID, std::nullopt);
    }

    // One photo: its resolved model is shown, and only its own column is
    // written.
    void onePhoto()
    {
        const qint64 nikonID = m_records->addCamera(QStringLiteral("Nikon"), QStringLiteral("F3"));
        const qint64 pentaxID = m_records->addCamera(QStringLiteral("Pentax"), QStringLiteral("MX"));
        const qint64 rollID = m_records->addRoll();
        m_records->updateRoll(rollID, [&](FilmRoll& roll) { roll.cameraID = nikonID; });
        const QList<qint64> photoIDs = m_records->addPhotos(rollID, { QStringLiteral("a"), QStringLiteral("b") });

        CameraPicker picker(context(), m_records->photoMetadata(photoIDs[0]));
        QTRY_COMPARE(picker.count(), 4);
        // The photo has no camera of its own and shows the roll's.
        QCOMPARE(picker.currentText(), QStringLiteral("Nikon F3"));
        choose(&picker, 3);
        QCOMPARE(m_records->photo(photoIDs[0]).cameraID, std::optional(pentaxID));
        // The neighbour still has no camera of its own and the roll keeps the Nikon, so the choice
        // was stored on the one photo alone.
        QCOMPARE(m_records->photo(photoIDs[1]).cameraID, std::nullopt);
        QCOMPARE(m_records->roll(rollID).cameraID, std::optional(nikonID));
    }
};

// Supplies main() with an application object, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ModelPickerTests)
#include "ModelPickerTests.moc"
