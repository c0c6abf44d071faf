#include "BrowserTestCase.h"
#include "PhotoTable.h"
#include "PhotoTableModel.h"
#include "WidestDate.h"

#include <QAbstractItemDelegate>
#include <QPaintEngine>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int waitLimit = 10000;

// Draws one cell on a device that keeps what was drawn: each text as it was
// given to the painter (so a cut text shows its ellipsis), where the last one
// ends, and where the last picture (the pin) stands.
class DrawnCell : public QPaintDevice
{
public:
    DrawnCell(QSize size, int dpi) : m_size(size), m_dpi(dpi) { }

    void draw(QAbstractItemDelegate& delegate, const QWidget& view, const QModelIndex& index)
    {
        m_engine.texts.clear();
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = QRect(QPoint(0, 0), m_size);
        QPainter painter(this);
        delegate.paint(&painter, option, index);
    }
    QStringList texts() const { return m_engine.texts; }
    qreal textEnd() const { return m_engine.textEnd; }
    QRectF pin() const { return m_engine.picture; }

    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return m_dpi;
        case PdmDepth: return 32;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    struct Engine : QPaintEngine
    {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) { }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override { picture = rect; }
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            texts << item.text();
            textEnd = at.x() + item.width();
        }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
        qreal textEnd = 0;
        QRectF picture;
    };
    QSize m_size;
    int m_dpi;
    mutable Engine m_engine;
};

} // namespace

// The photo table's Date column: wide enough for the widest date, and every
// date drawn whole.
class PhotoDateColumnTests : public BrowserTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void theDateColumnShowsEveryDateWhole_data();
    void theDateColumnShowsEveryDateWhole();
    void theWidestDateIsFoundFieldByField();
};

void PhotoDateColumnTests::theDateColumnShowsEveryDateWhole_data()
{
    QTest::addColumn<QLocale>("locale");
    // Month names and seconds ("4 Dec 2026 18:31:06"): cut from the 10th on.
    QTest::newRow("C") << QLocale::c();
    // Numbers and the half of the day ("12/28/28 11:58 PM").
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
}

// Every day of a year, pinned, drawn in a cell as wide as the column opens:
// each date is drawn whole, before the pin, within the cell.
void PhotoDateColumnTests::theDateColumnShowsEveryDateWhole()
{
    QFETCH(QLocale, locale);
    const QLocale previous;
    QLocale::setDefault(locale);
    // A font large enough that the dates, not the column's least width, decide.
    const QFont previousFont = QApplication::font();
    QFont large = previousFont;
    large.setPointSize(18);
    QApplication::setFont(large);
    const auto restore = qScopeGuard([&] {
        QLocale::setDefault(previous);
        QApplication::setFont(previousFont);
    });
    BrowserTestCatalogue& c = *m_catalogue;
    const FilmRoll roll = c.collection(u"A year"_s);
    const QDate first(2028, 1, 1);
    c.queue().write([&](Database& database) {
        for (int day = 0; day < first.daysInYear(); ++day) {
            FilmPhoto photo = FilmPhoto::fromFilePath(c.folder.filePath(u"day%1.jpg"_s.arg(day)), roll.id);
            photo.captureDate = QDateTime(first.addDays(day), QTime(day % 24, day % 60, 59 - day % 60)).toUTC();
            photo.datePinned = true;
            photo.insert(database);
        }
    });
    // Narrower than the columns: the last one is not stretched past its own width.
    PhotoTable table(c.context, roll.id);
    table.resize(500, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QTRY_COMPARE_WITH_TIMEOUT(table.model()->rowCount(), first.daysInYear(), waitLimit);
    QTRY_VERIFY_WITH_TIMEOUT(table.horizontalScrollBar()->maximum() > 0, waitLimit);
    const int width = table.columnWidth(PhotoTableModel::date);
    QVERIFY2(width > 150, qPrintable(QString::number(width)));
    QAbstractItemDelegate* dates = table.itemDelegateForColumn(PhotoTableModel::date);
    QVERIFY(dates);
    DrawnCell cell(QSize(width, table.rowHeight(0)), table.logicalDpiX());
    for (int row = 0; row < table.model()->rowCount(); ++row) {
        const QModelIndex index = table.model()->index(row, PhotoTableModel::date);
        const QString date = index.data().toString();
        cell.draw(*dates, table, index);
        QVERIFY2(cell.texts() == QStringList{date}, qPrintable(cell.texts().join(u" | "_s) + u" for "_s + date));
        QVERIFY2(cell.textEnd() <= cell.pin().left() && cell.pin().right() < width,
                 qPrintable(u"%1: text to %2, pin at %3 in %4"_s.arg(date).arg(cell.textEnd())
                                .arg(cell.pin().left()).arg(width)));
    }
}

// Measured in characters, the widest of a long English form is found as a
// search through every day and hour of a leap year finds it.
void PhotoDateColumnTests::theWidestDateIsFoundFieldByField()
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const auto width = [&](const QDateTime& date) {
        return qreal(english.toString(date, u"dddd d MMMM yyyy, h:mm:ss AP"_s).size());
    };
    qreal widest = 0;
    const QDate first(2028, 1, 1);
    for (int day = 0; day < first.daysInYear(); ++day)
        for (int hour = 0; hour < 24; ++hour)
            widest = qMax(widest, width(QDateTime(first.addDays(day), QTime(hour, 0))));
    const QDateTime found = WidestDate::find(width);
    QCOMPARE(width(found), widest);
    QCOMPARE(english.toString(found, u"dddd MMMM"_s), u"Wednesday September"_s);
}

QTEST_MAIN(PhotoDateColumnTests)
#include "PhotoDateColumnTests.moc"
