/*
 * Builds a small centred form whose controls mirror four values in UserDefaults. Data runs in two
 * directions: a user's choice goes through a setter into m_defaults, and a change signal from
 * m_defaults runs the matching show method, which reads the value again and selects it. The two do
 * not feed each other, because idClicked and activated fire on user interaction and not when a
 * show method sets the control.
 */
#include "GeneralPreferences.h"

#include "AppContext.h"
#include "UserDefaults.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString apertureStyleTitle(ApertureFormat::Style style)
{
    switch (style) {
    case ApertureFormat::Style::plain:
        return u"Plain"_s;
    case ApertureFormat::Style::fStop:
        return u"F-stop"_s;
    case ApertureFormat::Style::fancy:
        return u"Fancy"_s;
    case ApertureFormat::Style::ratio:
        return u"Ratio"_s;
    }
    // Reached only by a value outside the listed styles, which is then labelled like fStop.
    return u"F-stop"_s;
}

// The label of a row that stands apart from the one above by the standard
// spacing.
QLabel* spacedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // A style may report a negative spacing when it has no single value, so 6 is the floor: -1
    // gives 6, while 9 stays 9.
    const int spacing = parent->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    label->setContentsMargins(0, qMax(spacing, 6), 0, 0);
    return label;
}

void selectData(QComboBox* box, const QVariant& value)
{
    // findData gives -1 for a value the box does not list, which leaves the box with no selection.
    box->setCurrentIndex(box->findData(value));
}

} // namespace

GeneralPreferences::GeneralPreferences(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_defaults(context.defaults)
    , m_sortFilm(new QButtonGroup(this))
    , m_apertureStyle(new QComboBox(this))
    , m_fileSource(new QComboBox(this))
    , m_viewerBackgroundColor(new QComboBox(this))
{
    auto* form = new QWidget(this);
    // The form keeps this size and the outer layout centres it, so extra room in the tab becomes
    // margin.
    form->setFixedSize(400, 200);
    auto* rows = new QFormLayout(form);
    rows->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rows->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    auto* speed = new QRadioButton(u"Speed"_s, form);
    auto* name = new QRadioButton(u"Name"_s, form);
    // The ids stand for the boolean setting: 1 is sort by speed, 0 is by name. The click handler
    // and showSortFilmBySpeed both rely on this pairing.
    m_sortFilm->addButton(speed, 1);
    m_sortFilm->addButton(name, 0);
    auto* sortChoices = new QWidget(form);
    auto* sortLayout = new QVBoxLayout(sortChoices);
    sortLayout->setContentsMargins(0, 0, 0, 0);
    sortLayout->addWidget(speed);
    sortLayout->addWidget(name);
    rows->addRow(u"Sort Film by:"_s, sortChoices);

    // The box was created as a child of the tab, before the form existed, and moves into the form
    // here.
    m_apertureStyle->setParent(form);
    m_apertureStyle->setObjectName(u"apertureStyle"_s);
    // The style is stored as an int, and showApertureStyle must search with an int too for
    // findData to match it.
    for (ApertureFormat::Style style : ApertureFormat::allStyles())
        m_apertureStyle->addItem(apertureStyleTitle(style), int(style));
    rows->addRow(u"Aperture Style:"_s, m_apertureStyle);

    m_fileSource->setParent(form);
    m_fileSource->setObjectName(u"fileSource"_s);
    for (const auto& source : ExifEnumerationTraits<FileSource>::cases)
        m_fileSource->addItem(source.description.toString(), int(source.value));
    auto* fileSourceLabel = spacedLabel(u"File Source for New Rolls:"_s, form);
    // addRow sets a buddy by itself only when given the label as text. With a ready-made label it
    // must be set here for keyboard focus and accessibility.
    fileSourceLabel->setBuddy(m_fileSource);
    rows->addRow(fileSourceLabel, m_fileSource);

    m_viewerBackgroundColor->setParent(form);
    m_viewerBackgroundColor->setObjectName(u"viewerBackgroundColor"_s);
    // This box holds raw values that are read back as strings, unlike the int data of the two
    // boxes above.
    for (ViewerBackgroundColor color : CaseList<ViewerBackgroundColor>::allCases)
        m_viewerBackgroundColor->addItem(title(color), rawValue(color));
    auto* backgroundLabel = spacedLabel(u"Viewer Background Color:"_s, form);
    backgroundLabel->setBuddy(m_viewerBackgroundColor);
    rows->addRow(backgroundLabel, m_viewerBackgroundColor);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(form, 0, Qt::AlignCenter);

    // Shows the stored values once at the start; after that the change signals connected below
    // keep the controls current.
    showSortFilmBySpeed();
    showApertureStyle();
    showFileSource();
    showViewerBackgroundColor();

    // Only the user's own choices are stored.
    connect(m_sortFilm, &QButtonGroup::idClicked, this, [this](int id) { m_defaults.setSortFilmBySpeed(id == 1); });
    connect(m_apertureStyle, &QComboBox::activated, this, [this](int index) {
        m_defaults.setApertureStyle(ApertureFormat::Style(m_apertureStyle->itemData(index).toInt()));
    });
    connect(m_fileSource, &QComboBox::activated, this,
            [this](int index) { m_defaults.setFileSource(FileSource(m_fileSource->itemData(index).toInt())); });
    connect(m_viewerBackgroundColor, &QComboBox::activated, this, [this](int index) {
        // Text that names no known colour yields no value, and the stored setting is then left as
        // it is.
        if (auto color = viewerBackgroundColorFromRawValue(m_viewerBackgroundColor->itemData(index).toString()))
            m_defaults.setViewerBackgroundColor(*color);
    });

    connect(&m_defaults, &UserDefaults::sortFilmBySpeedChanged, this, &GeneralPreferences::showSortFilmBySpeed);
    connect(&m_defaults, &UserDefaults::apertureStyleChanged, this, &GeneralPreferences::showApertureStyle);
    connect(&m_defaults, &UserDefaults::fileSourceChanged, this, &GeneralPreferences::showFileSource);
    connect(&m_defaults, &UserDefaults::viewerBackgroundColorChanged, this,
            &GeneralPreferences::showViewerBackgroundColor);
}

void GeneralPreferences::showSortFilmBySpeed()
{
    // The group is exclusive, so checking one button also unchecks the other.
    m_sortFilm->button(m_defaults.sortFilmBySpeed() ? 1 : 0)->setChecked(true);
}

void GeneralPreferences::showApertureStyle()
{
    selectData(m_apertureStyle, int(m_defaults.apertureStyle()));
}

void GeneralPreferences::showFileSource()
{
    selectData(m_fileSource, int(m_defaults.fileSource()));
}

void GeneralPreferences::showViewerBackgroundColor()
{
    selectData(m_viewerBackgroundColor, rawValue(m_defaults.viewerBackgroundColor()));
}
