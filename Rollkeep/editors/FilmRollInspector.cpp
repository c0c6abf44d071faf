/*
 * Shows one film roll, as an observed query delivers it, on a page of controls that edit it. The
 * constructor builds the controls once, before any roll is shown, and showRoll() then fills them.
 * Later deliveries pass through rollDelivered(), which drops those that change nothing compared
 * with m_shown, the roll shown last. Most controls are handed the roll anew on each showing and do
 * their own writing; the file source is written here, by fileSourceChosen().
 */
#include "FilmRollInspector.h"

#include "ApertureField.h"
#include "AppContext.h"
#include "CameraPicker.h"
#include "DatabaseQueue.h"
#include "DatingWrites.h"
#include "ElidedLabel.h"
#include "EVField.h"
#include "ExifEnumeration.h"
#include "FilmDatePicker.h"
#include "FilmStockPicker.h"
#include "FocalLengthField.h"
#include "InspectorPage.h"
#include "LabelledView.h"
#include "LensPicker.h"
#include "ObservedQueries.h"
#include "QueryBinding.h"
#include "RowUpdates.h"
#include "ShutterSpeedField.h"
#include "TimeIntervalPicker.h"
#include "ViewSupport.h"
#include "WheelGuard.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

using namespace InspectorPage;

namespace {

// Compares the JSON forms, so a difference that toJson() leaves out does not count as a change. If
// either roll is absent, they are the same only when both are.
bool sameRoll(const std::optional<FilmRollMetadata>& left, const std::optional<FilmRollMetadata>& right)
{
    if (!left || !right)
        return left.has_value() == right.has_value();
    return left->toJson() == right->toJson();
}

} // namespace

FilmRollInspector::FilmRollInspector(AppContext& context, std::optional<qint64> rollID, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_rollID(rollID)
    , m_query(new QueryBinding<FilmRoll::PresenceQuery>(context.database, FilmRoll::PresenceQuery{rollID}, this))
{
    auto* layout = new QVBoxLayout(this);
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* scanRow = new QWidget(this);
    auto* scanLayout = new QVBoxLayout(scanRow);
    scanLayout->setContentsMargins(margin, margin, margin, 0);
    // A long name is shortened in the middle: the inspector keeps to its pane.
    m_scanName = new ElidedLabel(scanRow);
    m_scanName->setAlignment(Qt::AlignHCenter);
    m_scanName->setObjectName(QStringLiteral("Scanning Filename"));
    scanLayout->addWidget(new LabelledView(m_scanName, tr("Scanning Filename"), Qt::AlignHCenter, false, scanRow));
    layout->addWidget(scanRow);

    connect(m_query, &QueryBindingBase::resultDelivered, this, &FilmRollInspector::rollDelivered);
    // build() has to come first, because showRoll() sets the controls it makes. The query's
    // present value is shown at once, without waiting for a delivery.
    build();
    showRoll();
}

std::optional<FilmRollMetadata> FilmRollInspector::currentRoll() const
{
    return m_query->value().record();
}

bool FilmRollInspector::isRollGone() const
{
    return m_query->value().isRemoved();
}

// Null until a roll has been shown, since showDate() makes the picker from the first one.
FilmDatePicker* FilmRollInspector::datePicker() const
{
    return m_datePicker;
}

// The first roll shown replaces and deletes the picker that buildDate() made, so a pointer taken
// before then must not be kept.
TimeIntervalPicker* FilmRollInspector::dateAdvancePicker() const
{
    return m_dateAdvance;
}

QString FilmRollInspector::scanFilename() const
{
    return m_scanFilename;
}

// Searches by object name below the form only, so the scanning filename's label above it is not
// found. Gives null when no control has the name.
QWidget* FilmRollInspector::control(const QString& name) const
{
    return m_form->findChild<QWidget*>(name);
}

void FilmRollInspector::rollDelivered()
{
    const std::optional<FilmRollMetadata> roll = currentRoll();
    // A notice that changed nothing this page shows leaves every control,
    // and the text being typed in one, alone.
    if (sameRoll(roll, m_shown) && m_form->isEnabled() == m_query->value().isPresent())
        return;
    showRoll();
}

void FilmRollInspector::build()
{
    m_form = new QWidget(this);
    auto* layout = new QVBoxLayout(m_form);
    buildBase(layout);
    layout->addWidget(makeDivider(m_form));
    buildExposure(layout);
    layout->addWidget(makeDivider(m_form));
    buildDate(layout);
    layout->addStretch(1);
    // The cast relies on the constructor having installed a QVBoxLayout on this widget. The
    // stretch of 1 gives the form the height left below the filename.
    static_cast<QVBoxLayout*>(this->layout())->addWidget(m_form, 1);
}

void FilmRollInspector::showRoll()
{
    const std::optional<FilmRollMetadata> roll = currentRoll();
    // Remembered even when there is no roll, so that the next delivery is compared with what the
    // page really shows.
    m_shown = roll;

    const QString name = roll ? roll->scanFilename() : QString();
    // A missing roll and a roll with an empty name look the same here. Selection and hint are
    // reset as well, since an earlier name may have set them.
    if (name.isEmpty()) {
        m_scanName->setFullText(tr("No Name Set"));
        m_scanName->setTextInteractionFlags(Qt::NoTextInteraction);
        m_scanName->setHint(QString());
    } else {
        m_scanName->setFullText(name);
        m_scanName->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_scanName->setHint(tr("Use this filename when scanning images to automatically select metadata"));
    }
    QFont italic = m_scanName->font();
    italic.setItalic(name.isEmpty());
    m_scanName->setFont(italic);
    if (name != m_scanFilename) {
        // Stored before the signal goes out, so a receiver that calls scanFilename() gets the new
        // name. An unchanged name emits nothing.
        m_scanFilename = name;
        Q_EMIT scanFilenameChanged(name);
    }

    // Every control takes the roll in place: what is typed in one, an open
    // list and the keyboard focus stay where they are.
    const FileSource source = roll ? roll->filmRoll.fileSource : FileSource::filmScanner;
    // The rows carry the raw value as an int, so the search has to use the same form. A source
    // without a row gives -1, which leaves the box with nothing selected.
    const int sourceRow = m_fileSource->findData(int(ExifValues::rawValue(source)));
    if (m_fileSource->currentIndex() != sourceRow) {
        const QSignalBlocker blocker(m_fileSource);
        m_fileSource->setCurrentIndex(sourceRow);
    }
    // Without a roll these controls keep what they were last given; only the file source goes back
    // to its default.
    if (roll) {
        m_filmStock->setRecords(m_context, *roll);
        m_camera->setRecords(m_context, *roll);
        m_lens->setRecords(m_context, *roll);
        m_focalLength->setRecords(m_context, *roll);
        m_shutterSpeed->setRecords(m_context, *roll);
        m_aperture->setRecords(m_context, *roll);
        m_exposureCompensation->setRecords(m_context, *roll);
    }
    showDate(roll);
    // Gone or missing: shown, but nothing can write.
    m_form->setEnabled(m_query->value().isPresent());
    // Comes last, so that receivers find every control filled and the date advance picker already
    // replaced.
    Q_EMIT rollShown();
}

void FilmRollInspector::buildBase(QVBoxLayout* layout)
{
    layout->addWidget(sectionHeader(tr("Base Characteristics"), m_form));

    m_fileSource = new QComboBox(m_form);
    m_fileSource->setAccessibleName(tr("File Source"));
    WheelGuard::guard(m_fileSource);
    for (FileSource source : ExifValues::allCases<FileSource>())
        m_fileSource->addItem(ExifValues::description(source), int(ExifValues::rawValue(source)));
    m_fileSource->setCurrentIndex(m_fileSource->findData(int(ExifValues::rawValue(FileSource::filmScanner))));
    // activated is emitted for the user's choice only, even of the row already shown, so setting
    // the index in showRoll() never leads to a write.
    connect(m_fileSource, &QComboBox::activated, this, &FilmRollInspector::fileSourceChosen);
    layout->addWidget(labelledRow(m_fileSource, tr("Film Source"), m_form));

    // Made for no roll; the roll, once read, is handed to each.
    m_filmStock = new FilmStockPicker(m_context, Binding<std::optional<RKFilmStock>>::constant(std::nullopt), m_form);
    m_camera = new CameraPicker(m_context, Binding<std::optional<RKCamera>>::constant(std::nullopt), m_form);
    m_lens = new LensPicker(m_context, Binding<std::optional<RKLens>>::constant(std::nullopt), std::nullopt, m_form);
    layout->addWidget(labelledRow(m_filmStock, tr("Film Stock"), m_form));
    layout->addWidget(labelledRow(m_camera, tr("Camera"), m_form));
    layout->addWidget(labelledRow(m_lens, tr("Lens"), m_form));
}

void FilmRollInspector::buildExposure(QVBoxLayout* layout)
{
    layout->addWidget(sectionHeader(tr("Roll Exposure"), m_form));
    m_focalLength = new FocalLengthField(m_context, m_form);
    m_shutterSpeed = new ShutterSpeedField(m_context, m_form);
    m_aperture = new ApertureField(m_context, m_form);
    m_exposureCompensation = new EVField(m_context, m_form);
    for (QWidget* field : {static_cast<QWidget*>(m_focalLength), static_cast<QWidget*>(m_shutterSpeed),
                           static_cast<QWidget*>(m_aperture), static_cast<QWidget*>(m_exposureCompensation)}) {
        // The class name doubles as the object name under which control() finds the field, which
        // works only while no two of these fields share a class.
        field->setObjectName(QString::fromLatin1(field->metaObject()->className()));
        layout->addWidget(field);
    }
}

void FilmRollInspector::buildDate(QVBoxLayout* layout)
{
    layout->addWidget(sectionHeader(tr("Date"), m_form));
    // A layout of its own lets showDate() insert the date picker at the top and swap the one below
    // it without counting the rows of the sections above.
    m_dateSection = new QVBoxLayout;
    m_dateSection->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_dateSection);
    m_dateAdvance = new TimeIntervalPicker(Binding<std::optional<double>>::constant(std::nullopt), m_form);
    m_dateAdvance->setObjectName(QStringLiteral("TimeIntervalPicker"));
    // Holds the place, greyed, until showDate() has a roll to make the real picker from.
    m_dateAdvance->setEnabled(false);
    m_dateSection->addWidget(m_dateAdvance);
}

void FilmRollInspector::showDate(const std::optional<FilmRollMetadata>& roll)
{
    if (!roll)
        return;
    if (!m_datePicker) {
        // Made only now, because this constructor takes its first date and its toggle from the
        // roll. Later rolls go through setRecords(), which leaves alone a date being typed if the
        // roll's date is the same to the minute.
        m_datePicker = new FilmDatePicker(m_context, *roll, m_form);
        m_datePicker->setObjectName(QStringLiteral("FilmDatePicker"));
        m_dateSection->insertWidget(0, m_datePicker);
    } else {
        m_datePicker->setRecords(m_context, *roll);
    }
    const Binding<std::optional<double>> dateAdvance = DatingWrites::rollDateAdvance(*roll, m_context.database);
    // The number and unit are the picker's own from the stored interval of
    // the roll: the first roll read gets a fresh one in place of the one
    // made while nothing was read yet.
    if (!m_dateAdvanceRead) {
        auto* picker = new TimeIntervalPicker(dateAdvance, m_form);
        picker->setObjectName(QStringLiteral("TimeIntervalPicker"));
        // replaceWidget() hands back the old layout item, which the caller owns. Deleting it does
        // not delete the widget it held, so the old picker is deleted separately, before the
        // member takes the new one.
        delete m_dateSection->replaceWidget(m_dateAdvance, picker);
        delete m_dateAdvance;
        m_dateAdvance = picker;
        m_dateAdvanceRead = true;
    } else {
        m_dateAdvance->setDateAdvance(dateAdvance);
    }
    // Advancing needs a date to start from.
    m_dateAdvance->setEnabled(roll->filmRoll.captureDate.has_value());
}

void FilmRollInspector::fileSourceChosen(int row)
{
    const std::optional<FilmRollMetadata> roll = currentRoll();
    // The query is asked again at the moment of the choice, and nothing is written if the roll is
    // absent or no longer present.
    if (!roll || !m_query->value().isPresent())
        return;
    const int code = m_fileSource->itemData(row).toInt();
    // Only the file source changes: a stale copy of the roll must not put
    // back what other edits changed meanwhile, nor bring back a deleted roll.
    try {
        // A failed write must not throw out of this slot, as Qt does not support exceptions
        // passing through signal delivery. The box keeps the chosen row until the roll is next
        // shown.
        m_context.database.write([&](Database& database) {
            RowUpdates::updateRoll(database, roll->id(), {FilmRoll::Columns::fileSource}, {code});
        });
    } catch (const std::exception&) {
        // The picker shows what the catalogue holds once it reads again.
    }
}
