/*
 * Lays out a photo's metadata as titled sections of labels and read-only values. The constructor
 * gives addSection a function for each row instead of a finished text; addSection creates the
 * labels and keeps the function beside its value label. refresh then calls the functions and
 * writes their texts, or a dimmed dash where there is no value. A new aperture style only needs
 * another refresh, and no widget is built again.
 */
#include "MetadataPreview.h"

#include "AppContext.h"
#include "ApertureFormat.h"
#include "ExifEnumeration.h"
#include "FocalLengthFormat.h"
#include "InspectorPage.h"
#include "LensSpecificationFormat.h"
#include "ShutterSpeedFormat.h"
#include "UserDefaults.h"
#include "ViewSupport.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString absentValue = QStringLiteral("\u2014");

// A one-line label that ends in an ellipsis when it has too little room.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent)
        : QLabel(parent)
        , m_fullText(text)
    {
        setToolTip(text);
        // With the Ignored policy the layout may make the label narrower than its text, down to
        // the minimum width set below.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(10);
        QLabel::setText(text);
    }

    // Measures the full text. The width QLabel reports would be that of the shortened text, and so
    // would shrink along with it.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_fullText), QLabel::sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Shortens the full text anew at each resize, so the letters come back when the label
        // grows wider.
        QLabel::setText(fontMetrics().elidedText(m_fullText, Qt::ElideRight, event->size().width()));
    }

private:
    QString m_fullText;
};

QString signedNumber(double value)
{
    // Uses the fewest digits that read back as the same number, with a plus sign added above zero:
    // in English 0.5 gives "+0.5", -1 gives "-1" and 0 stays "0".
    QLocale locale;
    const QString number = locale.toString(value, 'f', QLocale::FloatingPointShortest);
    return value > 0 ? locale.positiveSign() + number : number;
}

QString wholeNumber(qint64 value)
{
    QLocale locale;
    // Without grouping a film speed of 1600 reads "1600", not "1,600".
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

// Formats a value that is there and passes on one that is not, which refresh shows as a dash.
// Callers have to name T, because it cannot be deduced from a lambda.
template <typename T> std::optional<QString> text(const std::optional<T>& value, const std::function<QString(const T&)>& format)
{
    return value ? std::optional<QString>(format(*value)) : std::nullopt;
}

} // namespace

MetadataPreview::MetadataPreview(AppContext& context, const std::optional<PhotoMetadata>& photo, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    // Without a photo m_metadata stays empty, each row's function returns no value, and the page
    // shows dashes throughout.
    if (photo)
        m_metadata = CameraMetadata(*photo);

    // Has to be in place before the first addSection, which fetches it again through layout() and
    // relies on its being a QVBoxLayout.
    auto* layout = new QVBoxLayout(this);
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    layout->setContentsMargins(margin, margin, margin, 0);

    // The row functions hold a pointer to the member, not a copy of the record, so they read what
    // it holds at the time of a refresh. They are stored in this widget's rows and need the member
    // to stay where it is.
    const auto* record = &m_metadata;
    auto camera = [record] { return *record ? (*record)->camera.wrappedValue() : std::nullopt; };
    auto lens = [record] { return *record ? (*record)->lens.wrappedValue() : std::nullopt; };
    auto film = [record] { return *record ? (*record)->film.wrappedValue() : std::nullopt; };
    // Adds the check for an absent record to a function that reads one, so the rows below can take
    // the record for granted.
    auto field = [record](auto member) {
        return [record, member]() -> std::optional<QString> {
            if (!*record)
                return std::nullopt;
            return member(**record);
        };
    };
    // Asks for the style at each call. That is why a refresh is enough to show a new one.
    auto apertureStyle = [this] { return m_context.defaults.apertureStyle(); };

    addSection(tr("Basic"),
               {{tr("Capture Date:"), field([](const CameraMetadata& m) {
                     return text<QDateTime>(m.captureDate.wrappedValue(), [](const QDateTime& date) {
                         // The capture date is converted to the local time zone and written in the
                         // locale's short form.
                         return QLocale().toString(date.toLocalTime(), QLocale::ShortFormat);
                     });
                 })},
                {tr("Metadata Software:"),
                 field([](const CameraMetadata& m) { return std::optional(m.metadataEditingSoftware.wrappedValue()); })},
                {tr("File Source:"), field([](const CameraMetadata& m) {
                     return std::optional(ExifValues::description(m.fileSource.wrappedValue()));
                 })}});
    layout->addWidget(makeDivider(this));
    // The "Software:" row is filled from the film, not the camera: it shows the film stock.
    addSection(tr("EXIF \u2014 Camera"),
               {{tr("Make:"), [camera] { return text<MetaCamera>(camera(), [](const MetaCamera& c) { return c.make.wrappedValue(); }); }},
                {tr("Model:"), [camera] { return text<MetaCamera>(camera(), [](const MetaCamera& c) { return c.model.wrappedValue(); }); }},
                {tr("Unique Model:"), [camera] {
                     return text<MetaCamera>(camera(), [](const MetaCamera& c) { return c.uniqueCameraModel.wrappedValue(); });
                 }},
                {tr("Serial Number:"), [camera] {
                     // Either the camera or its serial number may be absent, and both cases give
                     // the same dash. text() handles only the first, so the row does without it;
                     // the lens's serial number works the same way.
                     const auto c = camera();
                     return c ? c->serialNumber.wrappedValue() : std::nullopt;
                 }},
                {tr("Software:"), [film] { return text<MetaFilm>(film(), [](const MetaFilm& f) { return f.filmStock.wrappedValue(); }); }}});
    layout->addWidget(makeDivider(this));
    addSection(tr("EXIF \u2014 Lens"),
               {{tr("Make:"), [lens] { return text<MetaLens>(lens(), [](const MetaLens& l) { return l.make.wrappedValue(); }); }},
                {tr("Model:"), [lens] { return text<MetaLens>(lens(), [](const MetaLens& l) { return l.model.wrappedValue(); }); }},
                {tr("Serial Number:"), [lens] {
                     const auto l = lens();
                     return l ? l->serialNumber.wrappedValue() : std::nullopt;
                 }},
                {tr("Lens Info:"), [lens, apertureStyle] {
                     // Capturing by reference is enough here, since text() calls the function
                     // before it returns.
                     return text<MetaLens>(lens(), [&](const MetaLens& l) {
                         return LensSpecificationFormat(LensSpecificationFormat::LensValues::range,
                                                        LensSpecificationFormat::LensValues::range, apertureStyle())
                             .format(l.lensInfo.wrappedValue());
                     });
                 }}});
    layout->addWidget(makeDivider(this));
    // Speed, light source and white balance come from the film, the other rows from the photo's
    // own record. Exposure compensation has no absent state: with a photo it always shows a
    // number, 0 included.
    addSection(tr("EXIF \u2014 Exposure"),
               {{tr("ISO:"), [film] { return text<MetaFilm>(film(), [](const MetaFilm& f) { return wholeNumber(f.speed.wrappedValue()); }); }},
                {tr("Shutter Speed:"), field([](const CameraMetadata& m) {
                     return text<double>(m.shutterSpeed.wrappedValue(),
                                         [](const double& s) { return ShutterSpeedFormat(true).format(s); });
                 })},
                {tr("Aperture:"), field([apertureStyle](const CameraMetadata& m) {
                     return text<double>(m.aperture.wrappedValue(),
                                         [&](const double& a) { return ApertureFormat(apertureStyle()).format(a); });
                 })},
                {tr("F-Number:"), field([apertureStyle](const CameraMetadata& m) {
                     return text<double>(m.fNumber.wrappedValue(),
                                         [&](const double& a) { return ApertureFormat(apertureStyle()).format(a); });
                 })},
                {tr("Exposure Compensation:"),
                 field([](const CameraMetadata& m) { return std::optional(signedNumber(m.exposureCompensation.wrappedValue())); })},
                {tr("Focal Length:"), field([](const CameraMetadata& m) {
                     return text<double>(m.focalLength.wrappedValue(),
                                         [](const double& f) { return FocalLengthFormat().format(f); });
                 })},
                {tr("Light Source:"), [film] {
                     return text<MetaFilm>(film(), [](const MetaFilm& f) { return ExifValues::description(f.lightSource.wrappedValue()); });
                 }},
                {tr("White Balance:"), [film] {
                     return text<MetaFilm>(film(), [](const MetaFilm& f) { return ExifValues::description(f.whiteBalance.wrappedValue()); });
                 }}});
    layout->addStretch(1);

    // The value labels are created empty, and this first call fills them.
    refresh();
    connect(&m_context.defaults, &UserDefaults::apertureStyleChanged, this, &MetadataPreview::refresh);
}

void MetadataPreview::addSection(const QString& title, const std::vector<std::pair<QString, Value>>& rows)
{
    QLabel* header = InspectorPage::sectionHeader(title, this);

    auto* grid = new QGridLayout;
    // Equal stretch and equal minimum widths give labels and values the same share of the width,
    // which lines up the columns of the separate grids.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(1, 10);
    // Compared with the labels after translation, so these texts must match those of the rows
    // exactly. A label that matches neither is wrapped instead of shortened.
    const QString oneLineLabels[] = {tr("Metadata Software:"), tr("Exposure Compensation:")};
    int line = 0;
    for (const auto& [label, value] : rows) {
        QLabel* name = nullptr;
        if (std::find(std::begin(oneLineLabels), std::end(oneLineLabels), label) != std::end(oneLineLabels)) {
            name = new ElidedLabel(label, this);
        } else {
            name = new QLabel(label, this);
            name->setWordWrap(true);
        }
        name->setAlignment(Qt::AlignRight | Qt::AlignTop);
        auto* cell = new QLabel(this);
        // Model and film names are shown as they are, never as markup.
        cell->setTextFormat(Qt::PlainText);
        cell->setWordWrap(true);
        cell->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // "Make:", "Model:" and "Serial Number:" occur under both the camera and the lens, so the
        // section title is needed to tell the cells apart.
        cell->setObjectName(title + u'/' + label);
        grid->addWidget(name, line, 0, Qt::AlignTop);
        grid->addWidget(cell, line, 1, Qt::AlignTop);
        m_rows.push_back({title, label, value, cell});
        ++line;
    }

    // Each section goes below those added before it, so the order of the calls is the order on the
    // page.
    auto* vertical = static_cast<QVBoxLayout*>(layout());
    vertical->addWidget(header);
    vertical->addLayout(grid);
}

void MetadataPreview::refresh()
{
    for (const Row& row : m_rows) {
        const std::optional<QString> value = row.value();
        // Starts from the widget's own palette for each row, so a label that was dimmed gets its
        // normal colour back once it has a value.
        QPalette palette = this->palette();
        // An empty text is still a value and shows as a blank. Only an absent one becomes the
        // dash, which cannot be selected or copied.
        if (value) {
            row.cell->setText(*value);
            row.cell->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        } else {
            row.cell->setText(absentValue);
            row.cell->setTextInteractionFlags(Qt::NoTextInteraction);
            palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        }
        row.cell->setPalette(palette);
    }
}

// Both texts have to be given as the constructor passed them, translated and with the label's
// colon. A pair that matches no row gives null.
QLabel* MetadataPreview::valueLabel(const QString& section, const QString& label) const
{
    for (const Row& row : m_rows) {
        if (row.section == section && row.label == label)
            return row.cell;
    }
    return nullptr;
}
