/*
 * Drives the onboarding sheet as a user would, with clicks and keys, and checks its widgets, the
 * stored completion flag and the catalogue. Each test calls present(), which opens the sheet over
 * a new parent window, then reaches a step through the sheet's manager or its buttons. A manager's
 * change of selection is what updates the buttons, the progress line and the page. Animations are
 * set to chosen times or run to their end by hand, so that colours, widths and grabbed images can
 * be compared without depending on the clock.
 */
#include "EditorsTestApp.h"
#include "NamedColors.h"
#include "Onboarding.h"
#include "OnboardingFeatureList.h"
#include "OnboardingHeader.h"
#include "OnboardingIntroPage.h"
#include "OnboardingManager.h"
#include "OnboardingProgress.h"

#include <QAbstractAnimation>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int waitLimit = 10000;

// The same helper as for the manager's tests, with the speed fixed at 400 because nothing here
// depends on it.
RKFilmStock film(std::optional<qint64> id, const QString& manufacturer, const QString& name)
{
    RKFilmStock stock = RKFilmStock::new_();
    stock.id = id;
    stock.manufacturer = manufacturer;
    stock.name = name;
    stock.speed = 400;
    return stock;
}

// Default models whose film list reads the same in every order.
CustomsManager oneFilm()
{
    // The sheet shuffles the film names it lists. With several films, two sheets on the same step
    // could draw different lists, and the image comparisons further down would fail by chance.
    CustomsManager models;
    models.filmStocks = {film(1, QStringLiteral("Kodak"), QStringLiteral("Tri-X"))};
    return models;
}

CustomsManager defaultModels()
{
    CustomsManager models;
    // Film 3 repeats film 1 under another identifier. Both the list on the sheet and the import
    // are expected to treat the two as one model.
    models.filmStocks = {film(1, QStringLiteral("Kodak"), QStringLiteral("Tri-X")),
                         film(2, QStringLiteral("Ilford"), QStringLiteral("HP5 Plus")),
                         film(3, QStringLiteral("Kodak"), QStringLiteral("Tri-X"))};
    RKCamera camera;
    camera.id = 1;
    camera.make = QStringLiteral("Nikon");
    camera.model = QStringLiteral("FM2");
    models.cameras = {camera};
    return models;
}

// Runs an animation to its end at once, as if it had run its course.
void runToEnd(QAbstractAnimation* animation)
{
    // Setting the current time to the total duration ends the animation and sends its finishing
    // signals straight away. A null pointer is accepted because pageTransition() gives one when no
    // page change is running.
    if (animation)
        animation->setCurrentTime(animation->totalDuration());
}

// How far apart two colours are, summed over their channels.
int distance(const QColor& a, const QColor& b)
{
    // Alpha is left out. For example (10, 20, 30) and (13, 18, 30) are 3 + 2 + 0 = 5 apart, and
    // black and white are 765 apart, the largest value.
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

} // namespace

class OnboardingTests : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_config;
    std::unique_ptr<EditorsTestApp> m_app;
    std::unique_ptr<QWidget> m_window;
    // A guarded pointer, since the sheet can be destroyed elsewhere, for instance along with its
    // parent window. It then reads as null and deleting it does nothing.
    QPointer<Onboarding> m_sheet;

    // Opens a sheet over a new, visible window and remembers both. A second call replaces the
    // window and destroys the first one, so a test that presents twice deletes the old sheet
    // beforehand.
    Onboarding* present(CustomsManager models = defaultModels())
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 600);
        // The parent has to be shown, since isVisible() on the sheet's buttons is true only if all
        // their ancestors are visible too.
        m_window->show();
        auto* folderImporter = new QLabel(QStringLiteral("Drop a folder to add a roll"));
        m_sheet = Onboarding::present(m_app->context, std::move(models), folderImporter, m_window.get());
        return m_sheet;
    }

    qint64 count(const char* table)
    {
        return m_app->queue().read([&](Database& database) {
            auto statement = database.prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table)));
            statement.step();
            return statement.requiredInt64(0);
        });
    }

private Q_SLOTS:
    void initTestCase() { isolateSettings(m_config); }

    void init()
    {
        m_app = std::make_unique<EditorsTestApp>();
        // Each test starts with onboarding not done, so that a true flag later can have come only
        // from the sheet.
        m_app->defaults->setOnboardingComplete(false);
    }

    void cleanup()
    {
        // The sheet goes first, then its window, and last the application object whose context and
        // database both were built on.
        delete m_sheet;
        m_window.reset();
        m_app.reset();
    }

    void buttonsFollowTheStep_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("skipShown");
        QTest::addColumn<bool>("backEnabled");
        QTest::addColumn<QString>("primary");
        // The rows cover raw values 0 to 6. Skip is hidden on the two introductory pages, Back is
        // disabled on the very first, and the primary button reads Finish on the last step alone.
        QTest::newRow("welcome") << 0 << false << false << QStringLiteral("Continue");
        QTest::newRow("features") << 1 << false << true << QStringLiteral("Continue");
        QTest::newRow("default models") << 2 << true << true << QStringLiteral("Continue");
        QTest::newRow("film") << 3 << true << true << QStringLiteral("Continue");
        QTest::newRow("camera") << 4 << true << true << QStringLiteral("Continue");
        QTest::newRow("lens") << 5 << true << true << QStringLiteral("Continue");
        QTest::newRow("folder") << 6 << true << true << QStringLiteral("Finish");
    }

    void buttonsFollowTheStep()
    {
        QFETCH(int, step);
        QFETCH(bool, skipShown);
        QFETCH(bool, backEnabled);
        QFETCH(QString, primary);
        Onboarding* sheet = present();
        // setSelection jumps straight to the step. The optional can be dereferenced unchecked
        // because the table holds valid raw values only.
        sheet->manager().setSelection(*OnboardingSteps::fromRawValue(step));
        QCOMPARE(sheet->skipButton()->isVisible(), skipShown);
        QCOMPARE(sheet->backButton()->isEnabled(), backEnabled);
        QCOMPARE(sheet->continueButton()->text(), primary);
        auto* progress = sheet->findChild<OnboardingProgress*>();
        QVERIFY(progress);
        // The progress bar belongs to the counted steps, which begin with the default models at
        // raw value 2. On pages 0 and 1 it is hidden.
        QCOMPARE(progress->isVisibleTo(sheet), step >= 2);
    }

    void continueAndBackMoveOneStep()
    {
        Onboarding* sheet = present();
        QTest::mouseClick(sheet->continueButton(), Qt::LeftButton);
        QCOMPARE(sheet->manager().selection(), OnboardingStep::features);
        QTest::mouseClick(sheet->continueButton(), Qt::LeftButton);
        QCOMPARE(sheet->manager().selection(), OnboardingStep::defaultModels);
        QTest::mouseClick(sheet->backButton(), Qt::LeftButton);
        QCOMPARE(sheet->manager().selection(), OnboardingStep::features);
        // Return presses the primary button.
        QTest::keyClick(sheet, Qt::Key_Return);
        QCOMPARE(sheet->manager().selection(), OnboardingStep::defaultModels);
    }

    void escapeAndCloseDoNotEndIt()
    {
        Onboarding* sheet = present();
        // The window has to be on screen before key and close events mean what they would for a
        // user.
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        // A QDialog normally rejects itself on Escape and hides on close(). The sheet refuses
        // both, so that onboarding ends through Skip or Finish, and the completion flag stays
        // unset.
        QTest::keyClick(sheet, Qt::Key_Escape);
        sheet->close();
        QVERIFY(sheet->isVisible());
        QVERIFY(!m_app->defaults->onboardingComplete());
    }

    void skipStoresNothingAndCompletes()
    {
        Onboarding* sheet = present();
        OnboardingManager& manager = sheet->manager();
        // Skip is not shown on the first two pages, so the test moves to a step that has it.
        manager.setSelection(OnboardingStep::camera);
        // The manager hands out the record, the test changes its own copy, and the copy has no
        // effect until setNewCamera gives it back.
        RKCamera camera = manager.newCamera();
        camera.make = QStringLiteral("Canon");
        camera.model = QStringLiteral("AE-1");
        manager.setNewCamera(camera);
        QSignalSpy finished(sheet, &QDialog::finished);

        QTest::mouseClick(sheet->skipButton(), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QVERIFY(m_app->defaults->onboardingComplete());
        // Neither the typed camera nor the default models reach the catalogue, although both were
        // ready to be saved.
        QCOMPARE(count("camera"), 0);
        QCOMPARE(count("filmStock"), 0);
        // What a relaunch reads: the flag as stored.
        QVERIFY(UserDefaults().onboardingComplete());
    }

    void finishSavesTheDefaultModelsAndTheNewRecords()
    {
        Onboarding* sheet = present();
        OnboardingManager& manager = sheet->manager();
        RKCamera camera = manager.newCamera();
        camera.make = QStringLiteral("Canon");
        camera.model = QStringLiteral("AE-1");
        manager.setNewCamera(camera);
        RKLens lens = manager.newLens();
        lens.make = QStringLiteral("Canon");
        lens.model = QStringLiteral("FD 50mm");
        manager.setNewLens(lens);
        // The primary button saves on the folder step only; anywhere else the click would just
        // move on.
        manager.setSelection(OnboardingStep::folder);
        QSignalSpy finished(sheet, &QDialog::finished);

        QTest::mouseClick(sheet->continueButton(), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QVERIFY(m_app->defaults->onboardingComplete());
        // The two Tri-X entries are one model, added once.
        QCOMPARE(count("filmStock"), 2);
        // The FM2 from the default models and the typed AE-1. The default set has no lens, so the
        // one lens is the FD 50mm, and the one link joins it to the AE-1.
        QCOMPARE(count("camera"), 2);
        QCOMPARE(count("lens"), 1);
        QCOMPARE(count("cameraLens"), 1);
    }

    void failedFinishShowsWhyAndStays()
    {
        // The catalogue refuses the default camera.
        m_app->queue().write([](Database& database) {
            // Unlike the trigger in the manager's tests this one has no further condition:
            // whenever the default models are imported, the FM2 stops the write.
            database.execute(QStringLiteral("CREATE TRIGGER refuseCamera BEFORE INSERT ON camera WHEN new.model = "
                                            "'FM2' BEGIN SELECT RAISE(ABORT, 'camera refused'); END"));
        });
        Onboarding* sheet = present();
        sheet->manager().setSelection(OnboardingStep::folder);

        QTest::mouseClick(sheet->continueButton(), Qt::LeftButton);
        QVERIFY(sheet->isVisible());
        // isVisibleTo asks whether the label would show if the sheet does, which separates the
        // label's own state from that of the windows above it.
        QVERIFY(sheet->errorLabel()->isVisibleTo(sheet));
        QVERIFY(!sheet->errorLabel()->text().isEmpty());
        QVERIFY(!m_app->defaults->onboardingComplete());
        // The films belong to the same write as the refused camera, so none of them stays behind.
        QCOMPARE(count("filmStock"), 0);

        // Without the default models the same Finish goes through.
        QTest::mouseClick(sheet->backButton(), Qt::LeftButton);
        sheet->manager().setIncludeDefaultModels(false);
        sheet->manager().setSelection(OnboardingStep::folder);
        // Leaving the folder step and coming back clears the message, so an old failure is not
        // shown beside a new attempt.
        QVERIFY(!sheet->errorLabel()->isVisibleTo(sheet));
        QTest::mouseClick(sheet->continueButton(), Qt::LeftButton);
        QVERIFY(m_app->defaults->onboardingComplete());
    }

    void defaultFilmsAreListedOnceEach()
    {
        Onboarding* sheet = present();
        QStringList names = sheet->shuffledFilmNames();
        // The names come in random order, so they are sorted before the comparison. Three films
        // give two names, as Tri-X is in the models twice.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Ilford HP5 Plus"), QStringLiteral("Kodak Tri-X")}));

        sheet->manager().setSelection(OnboardingStep::defaultModels);
        auto* list = sheet->findChild<QLabel*>(QStringLiteral("defaultFilmList"));
        QVERIFY(list);
        QVERIFY(list->text().contains(u"Kodak Tri-X"));
        QCOMPARE(list->text().count(u"Tri-X"), 1);

        // The old sheet is deleted before present() replaces its window. From here on the local
        // pointer to it must not be used.
        delete m_sheet;
        Onboarding* empty = present(CustomsManager{});
        empty->manager().setSelection(OnboardingStep::defaultModels);
        // An empty set of models leaves the label in place with no text at all.
        QCOMPARE(empty->findChild<QLabel*>(QStringLiteral("defaultFilmList"))->text(), QString());
    }

    void progressMarksJumpToTheirStep()
    {
        Onboarding* sheet = present();
        sheet->manager().setSelection(OnboardingStep::defaultModels);
        auto* progress = sheet->findChild<OnboardingProgress*>();
        QVERIFY(progress);
        const QColor accent = accentColor(progress->palette());
        const QColor secondary = accentColorSecondary(progress->palette());
        // Five marks divide the line into four equal parts, and the first mark sits at its start:
        // the progress is 0 and the line has no width. Each further step adds 0.25, so the camera,
        // two marks on, gives 2 / 4 = 0.5.
        QCOMPARE(progress->progress(), 0.0f);
        QCOMPARE(progress->accentLineRect().width(), 0.0);
        QCOMPARE(progress->markColor(OnboardingStep::defaultModels).rgba(), accent.rgba());
        QCOMPARE(progress->markColor(OnboardingStep::film).rgba(), secondary.rgba());

        // The click goes to the middle of the mark's own rectangle, so the test follows the layout
        // and needs no fixed coordinates.
        QTest::mouseClick(progress, Qt::LeftButton, {}, progress->markRect(OnboardingStep::camera).center().toPoint());
        QCOMPARE(sheet->manager().selection(), OnboardingStep::camera);
        QCOMPARE(progress->progress(), 0.5f);
        // The line springs towards half the track, fast at first; the marks
        // it passes change colour easing in, slowly at first.
        QCOMPARE(progress->animation()->state(), QAbstractAnimation::Running);
        // The clock is set by hand. By then the line is past the film mark at 39 but short of its
        // goal at 78, while the camera mark has left the secondary colour and is still nearer to
        // it than to the accent. The two therefore follow different curves.
        progress->animation()->setCurrentTime(150);
        QVERIFY2(progress->accentLineRect().width() > 39, qPrintable(QString::number(progress->accentLineRect().width())));
        QVERIFY(progress->accentLineRect().width() < 78);
        const QColor changing = progress->markColor(OnboardingStep::camera);
        QVERIFY(distance(changing, secondary) < distance(changing, accent));
        QVERIFY(changing.rgba() != secondary.rgba());
        // Another step while it moves: the line and the marks go on from
        // where they are.
        const qreal midway = progress->accentLineRect().width();
        QTest::mouseClick(progress, Qt::LeftButton, {}, progress->markRect(OnboardingStep::lens).center().toPoint());
        // The values straight after the click must equal those just before it. An animation that
        // restarted from the previous step would make the line jump back.
        QCOMPARE(progress->accentLineRect().width(), midway);
        QCOMPARE(progress->markColor(OnboardingStep::camera).rgba(), changing.rgba());
        runToEnd(progress->animation());
        // The track is 156 wide, 39 for each step. The lens is three steps along, so the line ends
        // at 3 × 39 = 117; the camera gives 78 and the film 39.
        QCOMPARE(progress->accentLineRect().width(), 117.0);
        QTest::mouseClick(progress, Qt::LeftButton, {}, progress->markRect(OnboardingStep::camera).center().toPoint());
        runToEnd(progress->animation());
        QCOMPARE(progress->accentLineRect().width(), 78.0);
        // Marks up to and including the current step take the accent colour, and the ones after it
        // the secondary colour.
        for (OnboardingStep step : {OnboardingStep::defaultModels, OnboardingStep::film, OnboardingStep::camera})
            QCOMPARE(progress->markColor(step).rgba(), accent.rgba());
        QCOMPARE(progress->markColor(OnboardingStep::lens).rgba(), secondary.rgba());

        QTest::mouseClick(progress, Qt::LeftButton, {}, progress->markRect(OnboardingStep::film).center().toPoint());
        QCOMPARE(sheet->manager().selection(), OnboardingStep::film);
        runToEnd(progress->animation());
        QCOMPARE(progress->accentLineRect().width(), 39.0);
        // Going back to the film takes the accent away from the marks beyond it again.
        QCOMPARE(progress->markColor(OnboardingStep::camera).rgba(), secondary.rgba());
        // Jumping between marks is navigation only and stores nothing.
        QCOMPARE(count("camera"), 0);

        // The page itself changes at once between the counted steps.
        QCOMPARE(sheet->pageTransition(), nullptr);
    }

    void pageChangesAnimateOnlyTowardsTheFirstTwoPages_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("animated");
        // The target alone decides: a change ending on page 0 or 1 is animated, from wherever it
        // starts. That is why 2 to 1 animates and 1 to 2 does not.
        QTest::newRow("welcome to features") << 0 << 1 << true;
        QTest::newRow("features back to welcome") << 1 << 0 << true;
        QTest::newRow("default models back to features") << 2 << 1 << true;
        QTest::newRow("a jump from the last page to welcome") << 6 << 0 << true;
        QTest::newRow("features to default models") << 1 << 2 << false;
        QTest::newRow("default models to film") << 2 << 3 << false;
        QTest::newRow("camera back to film") << 4 << 3 << false;
        QTest::newRow("lens to folder") << 5 << 6 << false;
    }

    // The animated moves end with the page exactly as it is drawn when the
    // sheet opens on it.
    void pageChangesAnimateOnlyTowardsTheFirstTwoPages()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, animated);
        const OnboardingStep target = *OnboardingSteps::fromRawValue(to);
        Onboarding* sheet = present(oneFilm());
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        sheet->manager().setSelection(*OnboardingSteps::fromRawValue(from));
        // Moving to the starting page can itself start an animation, as it does for page 1. It is
        // finished here, or the picture below would show a half-changed page.
        runToEnd(sheet->pageTransition());
        QCoreApplication::processEvents();

        const QImage before = sheet->pageArea()->grab().toImage();
        sheet->manager().setSelection(target);
        QAbstractAnimation* transition = sheet->pageTransition();
        QCOMPARE(transition != nullptr, animated);
        // For rows without animation the missing transition is the whole check, and the pointer is
        // null from here on.
        if (!animated)
            return;
        QCOMPARE(transition->state(), QAbstractAnimation::Running);
        QCOMPARE(transition->totalDuration(), 500);
        QCoreApplication::processEvents();
        // It starts from the page as it was.
        transition->setCurrentTime(0);
        QVERIFY(sheet->pageArea()->grab().toImage() == before);
        const QString folder = qEnvironmentVariable("ONBOARDING_SCREENSHOTS");
        if (!folder.isEmpty()) {
            // With a folder given, five pictures are saved for each animated change, at 0, 100,
            // 200, 300 and 400 milliseconds. The end state is saved separately below.
            for (int time = 0; time < transition->totalDuration(); time += 100) {
                transition->setCurrentTime(time);
                sheet->grab().save(QStringLiteral("%1/change-%2-%3-%4.png").arg(folder).arg(from).arg(to).arg(time));
            }
        }
        // Once finished, the sheet no longer reports a transition, and the local pointer is not
        // used again.
        runToEnd(transition);
        QCOMPARE(sheet->pageTransition(), nullptr);

        auto* intro = sheet->findChild<OnboardingIntroPage*>();
        QVERIFY(intro);
        // One intro page serves both introductory steps. Features has a low band of 85 without an
        // image and shows the list; welcome has a band of 200 with the image and hides the list.
        const bool features = target == OnboardingStep::features;
        QCOMPARE(intro->header()->withImage(), !features);
        QCOMPARE(intro->header()->bandHeight(), features ? 85 : 200);
        QCOMPARE(intro->header()->imageOpacity(), features ? 0.0 : 1.0);
        QCOMPARE(intro->featureListOpacity(), features ? 1.0 : 0.0);

        // Beside it, a sheet that opens on the same page.
        auto* opened = new Onboarding(m_app->context,
                                      new OnboardingManager(target, m_app->context.database, oneFilm()), nullptr,
                                      m_window.get());
        opened->setAttribute(Qt::WA_DeleteOnClose);
        opened->show();
        QVERIFY(QTest::qWaitForWindowExposed(opened));
        // Pending layout and paint work is finished before both sheets are grabbed, so the two are
        // compared in their settled state.
        QCoreApplication::processEvents();
        const QImage ended = sheet->pageArea()->grab().toImage();
        const QImage fresh = opened->pageArea()->grab().toImage();
        if (!folder.isEmpty()) {
            ended.save(QStringLiteral("%1/change-%2-%3-end.png").arg(folder).arg(from).arg(to));
            fresh.save(QStringLiteral("%1/opened-%2.png").arg(folder).arg(to));
        }
        // The images must match pixel for pixel. A leftover opacity or band height from the
        // animation would show up here even if the values checked above were right.
        QVERIFY(ended == fresh);
        delete opened;
    }

    // Every page draws; with ONBOARDING_SCREENSHOTS set to a folder, each
    // page is also saved there for a look.
    void everyPageDraws()
    {
        Onboarding* sheet = present();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        const QString folder = qEnvironmentVariable("ONBOARDING_SCREENSHOTS");
        for (OnboardingStep step : {OnboardingStep::welcome, OnboardingStep::features, OnboardingStep::defaultModels,
                                    OnboardingStep::film, OnboardingStep::camera, OnboardingStep::lens,
                                    OnboardingStep::folder}) {
            sheet->manager().setSelection(step);
            // Pages that change at once have no transition, and the null pointer is simply
            // ignored.
            runToEnd(sheet->pageTransition());
            QTest::qWait(50);
            const QImage page = sheet->grab().toImage();
            // A lower bound and not an exact size, since the grabbed image is measured in device
            // pixels and grows on a scaled display.
            QVERIFY(page.width() >= 420 && page.height() >= 375);
            QSet<QRgb> colours;
            // Every third pixel in both directions is enough, a ninth of the work. A blank page
            // would have one colour or very few, so more than eight shows that something was
            // drawn.
            for (int y = 0; y < page.height(); y += 3) {
                for (int x = 0; x < page.width(); x += 3)
                    colours.insert(page.pixel(x, y));
            }
            QVERIFY2(colours.size() > 8, qPrintable(OnboardingSteps::title(step)));
            if (!folder.isEmpty())
                page.save(QStringLiteral("%1/onboarding-%2.png").arg(folder).arg(OnboardingSteps::rawValue(step)));
        }
    }
};

QTEST_MAIN(OnboardingTests)
#include "OnboardingTests.moc"
