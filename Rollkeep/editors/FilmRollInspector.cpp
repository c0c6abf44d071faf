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

#include <QComboBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

using namespace InspectorPage;

namespace {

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
    scanLayout->setContentsMargins(0, margin, 0, 0);
    // A long name is shortened in the middle: the inspector keeps to its pane.
    m_scanName = new ElidedLabel(scanRow);
    m_scanName->setAlignment(Qt::AlignHCenter);
    m_scanName->setObjectName(QStringLiteral("Scanning Filename"));
    scanLayout->addWidget(new LabelledView(m_scanName, tr("Scanning Filename"), Qt::AlignHCenter, false, scanRow));
    layout->addWidget(scanRow);

    connect(m_query, &QueryBindingBase::resultDelivered, this, &FilmRollInspector::rollDelivered);
    build();
}

std::optional<FilmRollMetadata> FilmRollInspector::currentRoll() const
{
    return m_query->value().record();
}

bool FilmRollInspector::isRollGone() const
{
    return m_query->value().isRemoved();
}

FilmDatePicker* FilmRollInspector::datePicker() const
{
    return m_datePicker;
}

TimeIntervalPicker* FilmRollInspector::dateAdvancePicker() const
{
    return m_dateAdvance;
}

QString FilmRollInspector::scanFilename() const
{
    return m_scanFilename;
}

QWidget* FilmRollInspector::control(const QString& name) const
{
    return m_form ? m_form->findChild<QWidget*>(name) : nullptr;
}

void FilmRollInspector::rollDelivered()
{
    const std::optional<FilmRollMetadata> roll = currentRoll();
    // A notice that changed nothing this page shows leaves every control,
    // and the text being typed in one, alone.
    if (m_form && sameRoll(roll, m_shown) && m_form->isEnabled() == m_query->value().isPresent())
        return;
    build();
}

void FilmRollInspector::build()
{
    const std::optional<FilmRollMetadata> roll = currentRoll();
    m_shown = roll;

    const QString name = roll ? roll->scanFilename() : QString();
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
        m_scanFilename = name;
        Q_EMIT scanFilenameChanged(name);
    }

    QString focused;
    if (m_form) {
        focused = focusedControl(m_form);
        // The date pickers belong to the page, not to one build of it.
        for (QWidget* kept : {static_cast<QWidget*>(m_datePicker.data()), static_cast<QWidget*>(m_dateAdvance.data())}) {
            if (kept)
                kept->setParent(this);
        }
        m_form->hide();
        m_form->setParent(nullptr);
        m_form->deleteLater();
    }

    m_form = new QWidget(this);
    auto* layout = new QVBoxLayout(m_form);
    buildBase(layout);
    layout->addWidget(makeDivider(m_form));
    buildExposure(layout);
    layout->addWidget(makeDivider(m_form));
    buildDate(layout);
    layout->addStretch(1);
    static_cast<QVBoxLayout*>(this->layout())->addWidget(m_form, 1);
    // Gone or missing: shown, but nothing can write.
    m_form->setEnabled(m_query->value().isPresent());

    if (!focused.isEmpty()) {
        if (auto* control = m_form->findChild<QWidget*>(focused))
            control->setFocus(Qt::OtherFocusReason);
    }
    Q_EMIT rollShown();
}

void FilmRollInspector::buildBase(QVBoxLayout* layout)
{
    const std::optional<FilmRollMetadata> roll = currentRoll();
    layout->addWidget(sectionHeader(tr("Base Characteristics"), m_form));

    m_fileSource = new QComboBox(m_form);
    m_fileSource->setAccessibleName(tr("File Source"));
    for (FileSource source : ExifValues::allCases<FileSource>())
        m_fileSource->addItem(ExifValues::description(source), int(ExifValues::rawValue(source)));
    const FileSource shown = roll ? roll->filmRoll.fileSource : FileSource::filmScanner;
    m_fileSource->setCurrentIndex(m_fileSource->findData(int(ExifValues::rawValue(shown))));
    connect(m_fileSource, &QComboBox::activated, this, &FilmRollInspector::fileSourceChosen);
    layout->addWidget(labelledRow(m_fileSource, tr("Film Source"), m_form));

    if (roll) {
        layout->addWidget(labelledRow(new FilmStockPicker(m_context, *roll, m_form), tr("Film Stock"), m_form));
        layout->addWidget(labelledRow(new CameraPicker(m_context, *roll, m_form), tr("Camera"), m_form));
        layout->addWidget(labelledRow(new LensPicker(m_context, *roll, m_form), tr("Lens"), m_form));
    } else {
        layout->addWidget(labelledRow(
            new FilmStockPicker(m_context, Binding<std::optional<RKFilmStock>>::constant(std::nullopt), m_form),
            tr("Film Stock"), m_form));
        layout->addWidget(labelledRow(
            new CameraPicker(m_context, Binding<std::optional<RKCamera>>::constant(std::nullopt), m_form),
            tr("Camera"), m_form));
        layout->addWidget(labelledRow(new LensPicker(m_context, Binding<std::optional<RKLens>>::constant(std::nullopt),
                                                     std::nullopt, m_form),
                                      tr("Lens"), m_form));
    }
}

void FilmRollInspector::buildExposure(QVBoxLayout* layout)
{
    const std::optional<FilmRollMetadata> roll = currentRoll();
    layout->addWidget(sectionHeader(tr("Roll Exposure"), m_form));
    QList<QWidget*> fields;
    if (roll) {
        fields = {new FocalLengthField(m_context, *roll, m_form), new ShutterSpeedField(m_context, *roll, m_form),
                  new ApertureField(m_context, *roll, m_form), new EVField(m_context, *roll, m_form)};
    } else {
        fields = {new FocalLengthField(m_context, m_form), new ShutterSpeedField(m_context, m_form),
                  new ApertureField(m_context, m_form), new EVField(m_context, m_form)};
    }
    for (QWidget* field : fields) {
        field->setObjectName(QString::fromLatin1(field->metaObject()->className()));
        layout->addWidget(field);
    }
}

void FilmRollInspector::buildDate(QVBoxLayout* layout)
{
    const std::optional<FilmRollMetadata> roll = currentRoll();
    layout->addWidget(sectionHeader(tr("Date"), m_form));
    if (roll) {
        if (!m_datePicker)
            m_datePicker = new FilmDatePicker(m_context, *roll, m_form);
        m_datePicker->setObjectName(QStringLiteral("FilmDatePicker"));
        layout->addWidget(m_datePicker);
        m_datePicker->show();
    }
    const Binding<std::optional<double>> dateAdvance = roll
        ? DatingWrites::rollDateAdvance(*roll, m_context.database)
        : Binding<std::optional<double>>::constant(std::nullopt);
    // The number and unit are the picker's own from the stored interval of
    // the roll it was made for: the first roll delivered gets a fresh one
    // instead of the one made while nothing was read yet.
    const std::optional<qint64> identity = roll ? roll->id() : std::nullopt;
    if (m_dateAdvance && m_dateAdvanceIdentity != identity)
        delete m_dateAdvance.data();
    if (!m_dateAdvance) {
        m_dateAdvance = new TimeIntervalPicker(dateAdvance, m_form);
        m_dateAdvanceIdentity = identity;
    } else {
        m_dateAdvance->setDateAdvance(dateAdvance);
    }
    m_dateAdvance->setObjectName(QStringLiteral("TimeIntervalPicker"));
    // Advancing needs a date to start from.
    m_dateAdvance->setEnabled(roll && roll->filmRoll.captureDate.has_value());
    layout->addWidget(m_dateAdvance);
    m_dateAdvance->show();
}

void FilmRollInspector::fileSourceChosen(int row)
{
    const std::optional<FilmRollMetadata> roll = currentRoll();
    if (!roll || !m_query->value().isPresent())
        return;
    const int code = m_fileSource->itemData(row).toInt();
    // Only the file source changes: a stale copy of the roll must not put
    // back what other edits changed meanwhile, nor bring back a deleted roll.
    try {
        m_context.database.write([&](Database& database) {
            RowUpdates::updateRoll(database, roll->id(), {FilmRoll::Columns::fileSource}, {code});
        });
    } catch (const std::exception&) {
        // The picker shows what the catalogue holds once it reads again.
    }
}
