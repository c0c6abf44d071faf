/*
 * Runs OnboardingManager on a fresh catalogue for each test and reads the tables back to see what
 * its last step wrote. A test hands the manager a set of default models and, through the setters,
 * the new records a user would have typed. Calls to next() move forward until the folder step,
 * where the call writes everything and returns true on success. The later tests fill the catalogue
 * first, to show that the user's own rows win over default models with the same identifier or the
 * same name. The application object behind all this is rebuilt by init(), so a test's counts start
 * from zero.
 */
#include "EditorsTestApp.h"
#include "OnboardingManager.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Row counts of the four tables an import can touch. Tests fill it by position, so the member
// order matters: Counts{2, 1, 3, 1} reads as two cameras, one lens, three film stocks and one
// link. The defaulted comparison is what QCOMPARE uses.
struct Counts {
    qint64 cameras = 0;
    qint64 lenses = 0;
    qint64 filmStocks = 0;
    qint64 links = 0;
    friend bool operator==(const Counts&, const Counts&) = default;
};

// QCOMPARE finds this overload through the argument's namespace and prints its text when two
// counts differ. The returned buffer is allocated by QTest::toString, and QCOMPARE frees it.
char* toString(const Counts& counts)
{
    return QTest::toString(QStringLiteral("%1 cameras, %2 lenses, %3 film stocks, %4 links")
                               .arg(counts.cameras)
                               .arg(counts.lenses)
                               .arg(counts.filmStocks)
                               .arg(counts.links));
}

RKCamera camera(std::optional<qint64> id, const QString& make, const QString& model)
{
    RKCamera camera;
    camera.id = id;
    camera.make = make;
    camera.model = model;
    return camera;
}

RKLens lens(std::optional<qint64> id, const QString& make, const QString& model)
{
    // Starting from new_() gives the fields not set here that function's values. An empty id
    // stands for a record not stored yet, which gets its identifier on insertion.
    RKLens lens = RKLens::new_();
    lens.id = id;
    lens.make = make;
    lens.model = model;
    return lens;
}

RKFilmStock film(std::optional<qint64> id, const QString& manufacturer, const QString& name, qint64 speed)
{
    RKFilmStock stock = RKFilmStock::new_();
    stock.id = id;
    stock.manufacturer = manufacturer;
    stock.name = name;
    stock.speed = speed;
    return stock;
}

// Two film stocks, a camera with one of them loaded, a lens and their link.
CustomsManager defaultModels()
{
    CustomsManager models;
    models.filmStocks = {film(1, QStringLiteral("Kodak"), QStringLiteral("Tri-X"), 400),
                         film(2, QStringLiteral("Ilford"), QStringLiteral("HP5 Plus"), 400)};
    RKCamera loaded = camera(1, QStringLiteral("Nikon"), QStringLiteral("FM2"));
    // This refers to film 2 of this same set, the HP5 Plus. If that film is stored under another
    // identifier, the import has to rewrite the value, or the camera would end up holding a
    // different film.
    loaded.loadedFilmID = 2;
    models.cameras = {loaded};
    models.lenses = {lens(1, QStringLiteral("Nikon"), QStringLiteral("Nikkor 50mm f/1.8"))};
    // The pair is camera 1 and lens 1, again as identifiers within this set and not in the
    // catalogue.
    models.cameraLenses = {CameraLens{1, 1}};
    return models;
}

} // namespace

// Needed for Counts to serve as a column type in addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Counts)

class OnboardingManagerTests : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_config;
    // A new one for each test, so no rows carry over from the test before.
    std::unique_ptr<EditorsTestApp> m_app;

    Counts counts()
    {
        return m_app->queue().read([](Database& database) {
            auto count = [&](const char* table) {
                // SQL cannot bind a table name as a parameter, so it is written into the
                // statement. That is fine for the literals passed below, but not for outside text.
                auto statement = database.prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table)));
                // COUNT(*) yields exactly one row, and the statement has to be stepped onto it
                // before its column can be read.
                statement.step();
                return statement.requiredInt64(0);
            };
            return Counts{count("camera"), count("lens"), count("filmStock"), count("cameraLens")};
        });
    }

    // Starts on the folder step unless told otherwise, so that a single next() is already the
    // Finish that writes. Without models the manager has just the new records to store.
    std::unique_ptr<OnboardingManager> manager(CustomsManager models = {},
                                               OnboardingStep step = OnboardingStep::folder)
    {
        return std::make_unique<OnboardingManager>(step, m_app->queue(), std::move(models));
    }

private Q_SLOTS:
    void initTestCase() { isolateSettings(m_config); }
    void init() { m_app = std::make_unique<EditorsTestApp>(); }
    void cleanup() { m_app.reset(); }

    void stepsForwardAndBackWithoutWriting()
    {
        auto onboarding = manager(defaultModels(), OnboardingStep::welcome);
        QSignalSpy changes(&m_app->queue(), &DatabaseQueue::databaseChanged);
        QSignalSpy selections(onboarding.get(), &OnboardingManager::selectionChanged);

        // On the first step there is nowhere to go back to: the selection stays and no signal is
        // sent.
        onboarding->previous();
        QCOMPARE(onboarding->selection(), OnboardingStep::welcome);
        QCOMPARE(selections.count(), 0);

        // Six moves lead from welcome, raw value 0, to folder, raw value 6. next() returns false
        // for all of them, because true is kept for a Finish that went through.
        for (int step = 1; step <= 6; ++step) {
            QVERIFY(!onboarding->next());
            QCOMPARE(OnboardingSteps::rawValue(onboarding->selection()), step);
        }
        QCOMPARE(onboarding->selection(), OnboardingStep::folder);
        onboarding->previous();
        QCOMPARE(onboarding->selection(), OnboardingStep::lens);
        // Moving between steps must not reach the database, even though default models are waiting
        // to be imported.
        QCOMPARE(changes.count(), 0);
        QCOMPARE(counts(), Counts{});
    }

    void stepTable()
    {
        // Welcome and features are left out of the progress steps, so the five listed here carry
        // the raw values 2 to 6.
        QCOMPARE(OnboardingSteps::progressSteps(),
                 (QList<OnboardingStep>{OnboardingStep::defaultModels, OnboardingStep::film, OnboardingStep::camera,
                                        OnboardingStep::lens, OnboardingStep::folder}));
        QCOMPARE(OnboardingSteps::title(OnboardingStep::defaultModels), QStringLiteral("Default Films"));
        QCOMPARE(OnboardingSteps::title(OnboardingStep::folder), QStringLiteral("Import Photos"));
        QCOMPARE(OnboardingSteps::fromRawValue(4), std::optional(OnboardingStep::camera));
        // The valid raw values run from 0 to 6. The two calls here sit just outside either end and
        // must give an empty optional.
        QCOMPARE(OnboardingSteps::fromRawValue(7), std::nullopt);
        QCOMPARE(OnboardingSteps::fromRawValue(-1), std::nullopt);
    }

    void finishWithNothingChosenWritesNothing()
    {
        auto onboarding = manager(defaultModels());
        // The manager still holds the default models, but with the choice switched off they are
        // not written. Finish succeeds all the same with nothing to store.
        onboarding->setIncludeDefaultModels(false);
        QVERIFY(onboarding->next());
        QCOMPARE(counts(), Counts{});
    }

    void finishImportsTheDefaultModelsAndTheNewRecords()
    {
        auto onboarding = manager(defaultModels());
        onboarding->setNewFilm(film(std::nullopt, QStringLiteral("Fuji"), QStringLiteral("Superia"), 200));
        onboarding->setNewCamera(camera(std::nullopt, QStringLiteral("Canon"), QStringLiteral("AE-1")));
        RKLens zeroFocal = lens(std::nullopt, QStringLiteral("Canon"), QStringLiteral("FD 50mm"));
        // A focal length of zero must not make the lens count as invalid: it is one of the two
        // lenses expected below.
        zeroFocal.minFocalLength = 0;
        onboarding->setNewLens(zeroFocal);

        QVERIFY(onboarding->next());
        // Cameras are the FM2 and the AE-1, lenses the Nikkor and the FD 50mm, and film stocks the
        // two defaults plus Superia. The links are the default pair and one made between the new
        // camera and the new lens.
        QCOMPARE(counts(), (Counts{2, 2, 3, 2}));
        // After the write the manager's camera and lens carry the identifiers of their rows, which
        // the link between them needs. The new film keeps no identifier, although its row was
        // stored.
        QVERIFY(onboarding->newCamera().id.has_value());
        QVERIFY(onboarding->newLens().id.has_value());
        QVERIFY(!onboarding->newFilm().id.has_value());
        const bool linked = m_app->queue().read([&](Database& database) {
            const QList<RKLens> lenses = onboarding->newCamera().lenses(database);
            return lenses.size() == 1 && lenses.first().id == onboarding->newLens().id;
        });
        QVERIFY(linked);
        const std::optional<RKCamera> fm2 = m_app->queue().read([](Database& database) { return RKCamera::fetchOne(database, 1); });
        QVERIFY(fm2.has_value());
        // The catalogue was empty, so the default records kept their own identifiers and the
        // camera still points at film 2.
        QCOMPARE(fm2->loadedFilmID, std::optional<qint64>(2));
    }

    void invalidRecordsAreSkipped_data()
    {
        QTest::addColumn<bool>("cameraFilled");
        QTest::addColumn<bool>("lensFilled");
        QTest::addColumn<Counts>("expected");
        QTest::newRow("camera alone, no link") << true << false << Counts{1, 0, 0, 0};
        QTest::newRow("lens alone, no link") << false << true << Counts{0, 1, 0, 0};
    }

    void invalidRecordsAreSkipped()
    {
        QFETCH(bool, cameraFilled);
        QFETCH(bool, lensFilled);
        QFETCH(Counts, expected);
        // No default models here, so the counts show the new records alone.
        auto onboarding = manager();
        if (cameraFilled)
            onboarding->setNewCamera(camera(std::nullopt, QStringLiteral("Leica"), QStringLiteral("M6")));
        if (lensFilled)
            onboarding->setNewLens(lens(std::nullopt, QStringLiteral("Leica"), QStringLiteral("Summicron")));
        // A manufacturer without a name is no film stock.
        onboarding->setNewFilm(film(std::nullopt, QStringLiteral("Kodak"), QString(), 400));
        QVERIFY(onboarding->next());
        QCOMPARE(counts(), expected);
    }

    void failedFinishChangesNothingAndCanBeRepeated()
    {
        // The new camera, saved after the default models, fails the write.
        m_app->queue().write([](Database& database) {
            // The trigger fires for the AE-1, and then only while the film table holds rows. With
            // default models their films are already in the table within the same transaction, so
            // the insert aborts. Without them the table is empty and the same camera is accepted,
            // which lets one trigger serve both halves of the test.
            database.execute(QStringLiteral("CREATE TRIGGER refuseCamera BEFORE INSERT ON camera WHEN new.model = 'AE-1' "
                                            "AND (SELECT COUNT(*) FROM filmStock) > 0 "
                                            "BEGIN SELECT RAISE(ABORT, 'camera refused'); END"));
        });
        auto onboarding = manager(defaultModels());
        onboarding->setNewCamera(camera(std::nullopt, QStringLiteral("Canon"), QStringLiteral("AE-1")));

        QVERIFY(!onboarding->next());
        QCOMPARE(onboarding->selection(), OnboardingStep::folder);
        // The trigger needs at least one stored film to fire, so films had been inserted by then.
        // Finding none now shows that the whole write was rolled back.
        QCOMPARE(counts(), Counts{});
        // A rolled-back row leaves no identifier behind.
        QVERIFY(!onboarding->newCamera().id.has_value());

        // The same manager is used again and still holds the AE-1, so the repeated Finish stores
        // that camera and nothing else.
        onboarding->setIncludeDefaultModels(false);
        QVERIFY(onboarding->next());
        QCOMPARE(counts(), (Counts{1, 0, 0, 0}));
    }

    // The user's own records sit under identifiers the default models use.
    void defaultModelsNeverOverwriteTheUsersRecords()
    {
        // These rows take camera 1, film 2 and lens 1, the identifiers that defaultModels() uses
        // for the FM2, the HP5 Plus and the Nikkor.
        m_app->queue().write([](Database& database) {
            camera(1, QStringLiteral("Pentax"), QStringLiteral("K1000")).insert(database);
            film(2, QStringLiteral("Kodak"), QStringLiteral("Ektar"), 100).insert(database);
            // Same model, same identifier: still the user's, left as it is.
            RKLens usersLens = lens(1, QStringLiteral("Nikon"), QStringLiteral("Nikkor 50mm f/1.8"));
            usersLens.minAperture = 16;
            usersLens.insert(database);
        });
        auto onboarding = manager(defaultModels());
        QVERIFY(onboarding->next());

        // The K1000 and the FM2 make two cameras. The Nikkor matches the user's lens and is not
        // added again. Ektar, Tri-X and HP5 Plus make three films, and the one link joins the FM2
        // to the user's lens.
        QCOMPARE(counts(), (Counts{2, 1, 3, 1}));
        m_app->queue().read([](Database& database) {
            QCOMPARE(RKCamera::fetchOne(database, 1)->model, QStringLiteral("K1000"));
            QCOMPARE(RKFilmStock::fetchOne(database, 2)->name, QStringLiteral("Ektar"));
            // The FM2 is looked up by model, because identifier 1 belongs to the K1000 and the
            // import had to give the FM2 another one.
            const QList<RKCamera> fm2 = RKCamera::fetchAll(database, QStringLiteral("WHERE model = ?"), {QStringLiteral("FM2")});
            QCOMPARE(fm2.size(), 1);
            // The loaded film and the link follow the records to their new identifiers.
            const std::optional<RKFilmStock> loaded = fm2.first().loadedFilm(database);
            QVERIFY(loaded.has_value());
            QCOMPARE(loaded->name, QStringLiteral("HP5 Plus"));
            const QList<RKLens> lenses = fm2.first().lenses(database);
            QCOMPARE(lenses.size(), 1);
            QCOMPARE(lenses.first().id, std::optional<qint64>(1));
            QCOMPARE(lenses.first().minAperture, std::optional<double>(16));
            // A link copied with its old camera identifier would have landed on the user's K1000.
            QVERIFY(RKCamera::fetchOne(database, 1)->lenses(database).isEmpty());
        });
    }

    // The models the application ships over a catalogue that already holds
    // three of them as the user's own, under the same identifiers, with the
    // user's own fields. The sheet can come back over a full catalogue (the
    // settings reset, the catalogue kept): that Finish changes nothing.
    void defaultModelsKeepTheUsersSameModels()
    {
        const CustomsManager& shipped = CustomsManager::defaultModels();
        m_app->queue().write([](Database& database) {
            // Records are inserted without identifiers into empty tables, so the first of each
            // kind gets 1. The film has to go in before the camera, whose loadedFilmID of 1 refers
            // to it.
            RKFilmStock portra = film(std::nullopt, QStringLiteral("Kodak"), QStringLiteral("Portra"), 400);
            portra.colorBalance = RKFilmStock::ColorBalance::tungsten;
            portra.customName = QStringLiteral("Portra pushed");
            portra.insert(database);
            RKCamera f3 = camera(std::nullopt, QStringLiteral("Nikon"), QStringLiteral("F3"));
            f3.serialNumber = QStringLiteral("F3-1979");
            f3.format = QStringLiteral("half-frame");
            f3.customName = QStringLiteral("Dad's F3");
            f3.loadedFilmID = 1;
            f3.insert(database);
            RKLens nikkor = lens(std::nullopt, QStringLiteral("Nikon"), QStringLiteral("Nikkor 50mm f/1.8 AI-S"));
            nikkor.minAperture = 16;
            nikkor.maxAperture = 1.8;
            nikkor.customName = QStringLiteral("Fifty");
            nikkor.insert(database);
        });
        const CustomsManager before = CustomsManager::read(m_app->queue());
        QCOMPARE(before.cameras.first().id, std::optional<qint64>(1));

        QVERIFY(manager(shipped)->next());
        const CustomsManager after = CustomsManager::read(m_app->queue());
        // contains() compares whole records, so a single overwritten field, such as a custom name,
        // makes this fail.
        for (const RKCamera& own : before.cameras)
            QVERIFY(after.cameras.contains(own));
        for (const RKLens& own : before.lenses)
            QVERIFY(after.lenses.contains(own));
        for (const RKFilmStock& own : before.filmStocks)
            QVERIFY(after.filmStocks.contains(own));
        // Every other default model came in once; the user's F3 got no lens.
        QCOMPARE(after.cameras.size(), shipped.cameras.size());
        QCOMPARE(after.lenses.size(), shipped.lenses.size());
        QCOMPARE(after.filmStocks.size(), shipped.filmStocks.size());
        for (const CameraLens& link : after.cameraLenses)
            QVERIFY(link.cameraID != 1);
        // The import leaves out two of the shipped links, and none of those stored belongs to
        // camera 1, the user's F3.
        QCOMPARE(after.cameraLenses.size(), shipped.cameraLenses.size() - 2);

        // A second manager with the same models finds everything already there. Comparing the full
        // JSON also catches changed fields and identifiers, which row counts would miss.
        QVERIFY(manager(shipped)->next());
        QVERIFY(CustomsManager::read(m_app->queue()).toJson() == after.toJson());
    }

    // The models the application ships, as start-up hands them over: a fresh
    // catalogue takes them whole, and a second Finish (the sheet shown again
    // after a failed launch) leaves the same rows instead of doubling them.
    void shippedDefaultModelsImportOnce()
    {
        const CustomsManager& shipped = CustomsManager::defaultModels();
        QVERIFY(!shipped.filmStocks.isEmpty());
        const Counts expected{shipped.cameras.size(), shipped.lenses.size(), shipped.filmStocks.size(),
                              shipped.cameraLenses.size()};

        QVERIFY(manager(shipped)->next());
        QCOMPARE(counts(), expected);
        QVERIFY(manager(shipped)->next());
        QCOMPARE(counts(), expected);
    }
};

// The macro supplies main() and runs the private slots with init() and cleanup() around each test.
// The moc include below is needed because a Q_OBJECT class is defined in a source file.
QTEST_MAIN(OnboardingManagerTests)
#include "OnboardingManagerTests.moc"
