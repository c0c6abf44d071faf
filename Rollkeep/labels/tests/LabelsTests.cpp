/*
 * Checks the label classes from colour lookup up to pixels on screen. Slots ending in _data fill a
 * table, and QTest runs the slot of the same name once for each row. The first tests compare film
 * stocks with the named colours, the middle ones read titles, badges and symbols from label
 * objects, and the last ones mainly render icons and a real list view and count matching pixels.
 * Two tests change the default locale for the whole process and put it back before comparing.
 */
#include "AppSymbols.h"
#include "FilmColor.h"
#include "FilmLabel.h"
#include "LabelDelegate.h"
#include "LabelRoles.h"
#include "LensLabel.h"
#include "NamedColors.h"
#include "PlaceholderLabel.h"

#include <QApplication>
#include <QListView>
#include <QLocale>
#include <QStandardItemModel>
#include <QTest>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Starts from RKFilmStock::new_() and overwrites the four fields the tests care about. The colour
// tests leave balance at its black and white default.
RKFilmStock stock(const QString& manufacturer, const QString& name, qint64 speed,
                  RKFilmStock::ColorBalance balance = RKFilmStock::ColorBalance::blackWhite)
{
    RKFilmStock film = RKFilmStock::new_();
    film.manufacturer = manufacturer;
    film.name = name;
    film.speed = speed;
    film.colorBalance = balance;
    return film;
}

// The make is fixed, so the title check in the lens test also shows that LensLabel::title()
// returns the model without it.
RKLens lens(const QString& model, double minFocal, std::optional<double> maxFocal, double maxAperture,
            std::optional<double> minAperture)
{
    RKLens made = RKLens::new_();
    made.make = QStringLiteral("Nikon");
    made.model = model;
    made.minFocalLength = minFocal;
    made.maxFocalLength = maxFocal;
    made.maxAperture = maxAperture;
    made.minAperture = minAperture;
    return made;
}

// Visits each pixel and counts those the predicate accepts; the tests bound this count instead of
// comparing whole images, so small rendering differences do not fail them.
int paintedPixels(const QImage& image, const std::function<bool(const QColor&)>& matches)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += matches(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

} // namespace

// The private slots are the test functions; QTest finds them through the meta-object, so Q_OBJECT
// and the slots section are needed for them to run.
class LabelsTests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filmColorTable_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("speed");
        QTest::addColumn<QString>("color"); // empty: no colour

        auto row = [](const char* tag, const char* manufacturer, const char* name, qint64 speed, const char* color) {
            QTest::newRow(tag) << QString::fromUtf8(manufacturer) << QString::fromUtf8(name) << speed
                               << QString::fromUtf8(color);
        };
        row("delta 100", "Ilford", "Delta", 100, "FilmColor/Ilford_Delta_100");
        row("delta 3200", "Ilford", "Delta", 3200, "FilmColor/Ilford_Delta_3200");
        // Maker names are expected to match by case, so the lower-case one has no colour.
        row("letter case counts", "ilford", "Delta", 100, "");
        row("delta has no 200", "Ilford", "Delta", 200, "");
        row("kentmere needs Pan", "Ilford", "Kentmere", 100, "");
        row("kentmere pan 200", "Ilford", "Kentmere Pan", 200, "FilmColor/Ilford_Kentmere_200");
        row("hp5 plus any speed", "Ilford", "HP5 Plus", 1600, "FilmColor/Ilford_HP5");
        // The trailing space is part of the name and must prevent the match.
        row("no trimming", "Ilford", "HP5 ", 400, "");
        row("kodak any name", "Kodak", "Portra 400", 400, "FilmColor/Kodak");
        row("kodak any speed", "Kodak", "", 6, "FilmColor/Kodak");
        // Fujifilm and Fujichrome are told apart: the same name and speed expect the house colour
        // here and the Velvia colour in the next row.
        row("fujifilm velvia is house colour", "Fujifilm", "Velvia 100", 100, "FilmColor/Fuji");
        row("fujichrome velvia", "Fujichrome", "Velvia 100", 100, "FilmColor/Fuji_Velvia");
        row("fujichrome other name", "Fujichrome", "Sensia", 100, "FilmColor/Fuji");
        row("fuji any", "Fuji", "Superia", 200, "FilmColor/Fuji");
        row("bwxx shares 800T", "CineStill", "BWXX", 250, "FilmColor/CineStill_800T");
        row("50daylight", "CineStill", "50DAYLIGHT", 50, "FilmColor/CineStill_50D");
        row("retro 80", "Rollei", "Retro", 80, "FilmColor/Rollei_Retro_80S");
        row("retro 400", "Rollei", "Retro", 400, "FilmColor/Rollei_Retro_400S");
        // Speeds 80 and 400 have their own colour; another speed of the same name expects none
        // rather than the nearest.
        row("retro 100", "Rollei", "Retro", 100, "");
        row("rpx 25", "Rollei", "RPX", 25, "FilmColor/Rollei_RPX_25");
        row("rollei ortho plus", "Rollei", "Ortho Plus", 25, "FilmColor/Rollei_Ortho");
        row("ilford ortho", "Ilford", "Ortho", 80, "FilmColor/Ilford_Ortho");
        row("catlabs", "CatLABS", "X Film", 320, "FilmColor/CatLabs_X");
        row("harmon phoenix ii", "Harmon", "Phoenix II", 200, "FilmColor/Harmon_PhoenixII");
        row("wolfen", "Wolfen", "NC500", 400, "FilmColor/Wolfen_NC500");
        row("unknown maker", "Foma", "Fomapan", 100, "");
    }

    void filmColorTable()
    {
        QFETCH(QString, manufacturer);
        QFETCH(QString, name);
        QFETCH(qint64, speed);
        QFETCH(QString, color);
        const std::optional<QString> found = filmColorName(stock(manufacturer, name, speed));
        // A missing name becomes an empty string, so it matches the empty colour column.
        QCOMPARE(found.value_or(QString()), color);
        const std::optional<QColor> drawn = filmColor(stock(manufacturer, name, speed), QApplication::palette());
        // Checks as well that a colour comes back exactly for the rows that name one.
        QCOMPARE(drawn.has_value(), !color.isEmpty());
    }

    void everyNamedColourIsDistinctInBothAppearances()
    {
        const QStringList names = namedColorNames();
        // Two accent colours and 33 film colours; adding a colour means changing this number too.
        QCOMPARE(names.size(), 35);
        QVERIFY(names.contains(QStringLiteral("AccentColor")));
        QVERIFY(names.contains(QStringLiteral("AccentColorSecondary")));
        for (bool dark : {false, true}) {
            // A set drops duplicates, so two names with the same value would leave it smaller than
            // the list. It is made anew per appearance, since a light value may equal another
            // name's dark one.
            QSet<QRgb> seen;
            for (const QString& name : names)
                seen.insert(namedColor(name, dark)->rgb());
            QCOMPARE(seen.size(), names.size());
        }
        QVERIFY(!namedColor(QStringLiteral("FilmColor/Agfa"), false));
        QVERIFY(namedColor(QStringLiteral("FilmColor/Kodak"), false) != namedColor(QStringLiteral("FilmColor/Kodak"), true));
    }

    void darkAppearanceFollowsThePalette()
    {
        // Both palettes set just the two roles isDarkPalette() compares. Lightness 255 against 0
        // is light, and 30 against 230 is dark.
        QPalette light;
        light.setColor(QPalette::Window, Qt::white);
        light.setColor(QPalette::WindowText, Qt::black);
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        QVERIFY(!isDarkPalette(light));
        QVERIFY(isDarkPalette(dark));
        const RKFilmStock kodak = stock(QStringLiteral("Kodak"), QStringLiteral("Tri-X"), 400);
        QCOMPARE(filmColor(kodak, light), namedColor(QStringLiteral("FilmColor/Kodak"), false));
        QCOMPARE(filmColor(kodak, dark), namedColor(QStringLiteral("FilmColor/Kodak"), true));
    }

    void everyFilmColourIsReachableFromTheTable()
    {
        // One stock per row of the table; together they must reach each
        // film colour the catalogue defines, and nothing else.
        const QList<RKFilmStock> stocks{
            stock(u"Ilford"_s, u"Delta"_s, 100), stock(u"Ilford"_s, u"Delta"_s, 400),
            stock(u"Ilford"_s, u"Delta"_s, 3200), stock(u"Ilford"_s, u"FP4"_s, 125),
            stock(u"Ilford"_s, u"SFX"_s, 200), stock(u"Ilford"_s, u"HP5"_s, 400),
            stock(u"Ilford"_s, u"Ortho Plus"_s, 80), stock(u"Ilford"_s, u"Kentmere Pan"_s, 100),
            stock(u"Ilford"_s, u"Kentmere Pan"_s, 200), stock(u"Ilford"_s, u"Kentmere Pan"_s, 400),
            stock(u"Harmon"_s, u"Phoenix"_s, 200), stock(u"Harmon"_s, u"Phoenix II"_s, 200),
            stock(u"Harmon"_s, u"Red"_s, 125), stock(u"Harmon"_s, u"Azure"_s, 125),
            stock(u"Kodak"_s, u"Gold"_s, 200), stock(u"Fujichrome"_s, u"Astia 100F"_s, 100),
            stock(u"Fujichrome"_s, u"Provia 100F"_s, 100), stock(u"Fujichrome"_s, u"Velvia 100"_s, 100),
            stock(u"Fuji"_s, u"C200"_s, 200), stock(u"CineStill"_s, u"50D"_s, 50),
            stock(u"CineStill"_s, u"400DYNAMIC"_s, 400), stock(u"CineStill"_s, u"800T"_s, 800),
            stock(u"CatLABS"_s, u"X Film"_s, 80), stock(u"Lomography"_s, u"LomoChrome Metropolis"_s, 100),
            stock(u"Rollei"_s, u"RPX"_s, 25), stock(u"Rollei"_s, u"RPX"_s, 100), stock(u"Rollei"_s, u"RPX"_s, 400),
            stock(u"Rollei"_s, u"Superpan"_s, 200), stock(u"Rollei"_s, u"Ortho"_s, 25),
            stock(u"Rollei"_s, u"Infrared"_s, 400), stock(u"Rollei"_s, u"Retro"_s, 80),
            stock(u"Rollei"_s, u"Retro"_s, 400), stock(u"Wolfen"_s, u"NC500"_s, 400),
        };
        QSet<QString> reached;
        for (const RKFilmStock& film : stocks) {
            const std::optional<QString> name = filmColorName(film);
            // QVERIFY2 returns from the test on failure, so the dereferences below run with a name
            // present.
            QVERIFY2(name, qPrintable(film.description()));
            QVERIFY2(namedColor(*name, false), qPrintable(*name));
            reached.insert(*name);
        }
        QSet<QString> defined;
        // The prefix leaves out the two accent colours, which belong to no film.
        for (const QString& name : namedColorNames())
            if (name.startsWith(u"FilmColor/"))
                defined.insert(name);
        QCOMPARE(defined.size(), 33);
        // 33 stocks must reach 33 colours, so no two of them may share one. The comparison fails
        // for a colour that nothing reaches as well as for one outside the catalogue.
        QCOMPARE(reached, defined);
    }

    void filmLabel_data()
    {
        // The enum is carried as an int and cast back in filmLabel().
        QTest::addColumn<int>("balance");
        QTest::addColumn<bool>("includeManufacturer");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        // Black and white is the one balance here that expects the filled symbol; the other three
        // expect the plain "film".
        QTest::newRow("black and white") << int(RKFilmStock::ColorBalance::blackWhite) << false << u"film.fill"_s
                                         << u"HP5 Plus"_s;
        QTest::newRow("daylight, with maker") << int(RKFilmStock::ColorBalance::daylight) << true << u"film"_s
                                              << u"Ilford HP5 Plus"_s;
        QTest::newRow("tungsten") << int(RKFilmStock::ColorBalance::tungsten) << false << u"film"_s << u"HP5 Plus"_s;
        QTest::newRow("infrared") << int(RKFilmStock::ColorBalance::infrared) << false << u"film"_s << u"HP5 Plus"_s;
    }

    void filmLabel()
    {
        QFETCH(int, balance);
        QFETCH(bool, includeManufacturer);
        QFETCH(QString, symbol);
        QFETCH(QString, title);
        const FilmLabel label(stock(u"Ilford"_s, u"HP5 Plus"_s, 400, RKFilmStock::ColorBalance(balance)),
                              includeManufacturer);
        QCOMPARE(label.systemImage(), symbol);
        QCOMPARE(label.title(), title);
        QCOMPARE(label.data(Qt::DisplayRole).toString(), title);
        QCOMPARE(label.data(LabelRoles::tintName).toString(), u"FilmColor/Ilford_HP5"_s);
        // A symbol given by the creator is kept as given.
        QCOMPARE(FilmLabel(label.film(), u"film"_s, false).systemImage(), u"film"_s);
    }

    // 3200 is above 999, so a locale that groups digits would give "3,200" or "3.200" if the badge
    // used it. The badge must read as plain digits in each of the four.
    void filmSpeedBadgeHasNoGroupSeparator_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("English") << u"en_US"_s;
        QTest::newRow("German") << u"de_DE"_s;
        QTest::newRow("French") << u"fr_FR"_s;
        QTest::newRow("Swiss") << u"de_CH"_s;
    }

    void filmSpeedBadgeHasNoGroupSeparator()
    {
        QFETCH(QString, locale);
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        const QString badge = FilmLabel(stock(u"Ilford"_s, u"Delta"_s, 3200), false).badge();
        // Restored before QCOMPARE, which returns from the function on failure and would leave the
        // changed locale to later tests.
        QLocale::setDefault(previous);
        QCOMPARE(badge, u"3200"_s);
    }

    void lensBadgeShowsShortestFocalLengthAndWidestAperture_data()
    {
        QTest::addColumn<double>("minFocal");
        QTest::addColumn<double>("maxFocal"); // 0: a prime
        QTest::addColumn<double>("maxAperture");
        QTest::addColumn<double>("minAperture"); // 0: fixed
        QTest::addColumn<QString>("badge");
        QTest::newRow("zoom") << 24.0 << 70.0 << 2.8 << 4.0 << u"24mm f/2.8"_s;
        QTest::newRow("prime") << 50.0 << 0.0 << 1.8 << 0.0 << u"50mm f/1.8"_s;
        // The closing stop of 22 must not appear, and 2.0 loses its decimal.
        QTest::newRow("prime with stop range") << 35.0 << 0.0 << 2.0 << 22.0 << u"35mm f/2"_s;
    }

    void lensBadgeShowsShortestFocalLengthAndWidestAperture()
    {
        QFETCH(double, minFocal);
        QFETCH(double, maxFocal);
        QFETCH(double, maxAperture);
        QFETCH(double, minAperture);
        QFETCH(QString, badge);
        const QLocale previous;
        // Fixes the decimal separator, so the expected "f/2.8" does not depend on the machine's
        // settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Zero in the optional columns becomes nullopt, because a column of plain doubles cannot
        // hold a missing value.
        const LensLabel label(lens(u"Nikkor Z"_s, minFocal, maxFocal > 0 ? std::optional(maxFocal) : std::nullopt,
                                   maxAperture, minAperture > 0 ? std::optional(minAperture) : std::nullopt));
        const QString shown = label.badge();
        QLocale::setDefault(previous);
        QCOMPARE(shown, badge);
        QCOMPARE(label.title(), u"Nikkor Z"_s);
        QCOMPARE(label.data(LabelRoles::symbol).toString(), u"camera.aperture"_s);
    }

    void placeholderLabel_data()
    {
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("selectable");
        QTest::newRow("value") << true << u"Nikon F3"_s << u"Nikon F3"_s << true;
        // Present but empty must stay empty and selectable; the choice depends on has_value() and
        // not on the text.
        QTest::newRow("empty value is not the placeholder") << true << QString() << QString() << true;
        QTest::newRow("absent") << false << QString() << u"—"_s << false;
    }

    void placeholderLabel()
    {
        QFETCH(bool, hasValue);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(bool, selectable);
        const PlaceholderLabel label(hasValue ? std::optional(value) : std::nullopt, u"—"_s);
        QCOMPARE(label.text(), shown);
        QCOMPARE(label.showsPlaceholder(), !hasValue);
        QCOMPARE(label.textInteractionFlags().testFlag(Qt::TextSelectableByMouse), selectable);
        const QColor text = label.palette().color(QPalette::WindowText);
        // Dimming copies PlaceholderText into WindowText, so the two match for a placeholder. Rows
        // with a value need a palette in which they differ.
        QCOMPARE(text == label.palette().color(QPalette::PlaceholderText), !hasValue);
    }

    void bundledSymbolsDraw_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"folder", "archivebox", "camera", "camera.aperture", "film", "film.fill", "photo",
                                 "list.and.film", "film.roll.135", "sidebar.right", "plus", "minus",
                                 "arrow.turn.left.down"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }

    void bundledSymbolsDraw()
    {
        QFETCH(QString, name);
        QVERIFY(hasBundledSymbol(name));
        const QIcon icon(QStringLiteral(":/rollkeep/labels/icons/%1.svg").arg(name));
        const QImage drawn = icon.pixmap(QSize(32, 32)).toImage();
        const int painted = paintedPixels(drawn, [](const QColor& c) { return c.alpha() > 128; });
        // Of 1024 pixels, more than 20 and fewer than 768 must be over half opaque: a blank
        // drawing fails the first limit and a solid block the second.
        QVERIFY(painted > 20);
        QVERIFY(painted < 32 * 32 * 3 / 4);
    }

    void filledVariantFallsBackToThePlainSymbol()
    {
        // The filled name is expected where one exists; camera.aperture has none and comes back
        // unchanged.
        QCOMPARE(symbolName(u"film"_s, SymbolVariant::fill), u"film.fill"_s);
        QCOMPARE(symbolName(u"film.roll.135"_s, SymbolVariant::fill), u"film.roll.135.fill"_s);
        QCOMPARE(symbolName(u"camera.aperture"_s, SymbolVariant::fill), u"camera.aperture"_s);
        QCOMPARE(symbolName(u"film"_s), u"film"_s);
    }

    void tintedSymbolDrawsInTheTint()
    {
        const QImage drawn = appSymbolIcon(u"film.fill"_s, QColor(Qt::red)).pixmap(QSize(32, 32)).toImage();
        // The alpha limit of 200 leaves out the soft edges, where coverage is partial.
        QVERIFY(paintedPixels(drawn, [](const QColor& c) { return c.alpha() > 200 && c.red() > 200 && c.green() < 40; })
                > 100);
        // Allows no solid pixel of a darker red, so a dark part of the source left untinted fails.
        QCOMPARE(paintedPixels(drawn, [](const QColor& c) { return c.alpha() > 200 && c.red() < 200; }), 0);
    }

    void delegateTintsTheSymbolWithTheFilmColour()
    {
        QStandardItemModel model;
        auto* item = new QStandardItem;
        const FilmLabel label(stock(u"Kodak"_s, u"Tri-X"_s, 400), false);
        // Copies the roles LabelDelegate reads, as a model would serve them. The cast gives the
        // list one type.
        for (int role : {int(Qt::DisplayRole), LabelRoles::symbol, LabelRoles::tintName, LabelRoles::badge})
            item->setData(label.data(role), role);
        model.appendRow(item);
        QListView view;
        LabelDelegate delegate;
        view.setItemDelegate(&delegate);
        view.setModel(&model);
        view.resize(240, 60);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QColor kodak = *namedColor(u"FilmColor/Kodak"_s, view.palette());
        const QImage shown = view.viewport()->grab(view.visualRect(model.index(0, 0))).toImage();
        // Soft edges blend with the background, so exact matches come from fully covered pixels;
        // more than 10 of them are enough.
        QVERIFY(paintedPixels(shown, [&](const QColor& c) { return c.rgb() == kodak.rgb(); }) > 10);

        view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
        QStyleOptionViewItem option;
        option.palette = view.palette();
        // symbolColor() reads the selection from the option and not from the view. Enabled and
        // Active are set as well, since colorGroup() would otherwise pick another group than the
        // Active one expected here.
        option.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected;
        QCOMPARE(LabelDelegate::symbolColor(option, model.index(0, 0)),
                 view.palette().color(QPalette::Active, QPalette::HighlightedText));
    }
};

// Supplies main() with a QApplication, which the widgets and palettes need. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(LabelsTests)
#include "LabelsTests.moc"
