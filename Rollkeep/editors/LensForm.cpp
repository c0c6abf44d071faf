/*
 * Edits one lens through a binding and keeps no copy of its own: the fields read the lens through
 * the binding, and each change passes through edit(), which writes the whole lens back and
 * refreshes the rows. No flag says whether a range is fixed. An empty maxFocalLength or
 * minAperture means it is, and the toggle and the visible page of each stack both follow from
 * that.
 */
#include "LensForm.h"

#include "AppContext.h"
#include "ApertureField.h"
#include "FocalLengthField.h"
#include "FocalLengthFormat.h"
#include "FormLabel.h"
#include "FormValueField.h"
#include "UserDefaults.h"
#include "ViewSupport.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>

namespace {

// The pages of a range's rows: the one field of a fixed value, or two.
constexpr int fixedPage = 0;
constexpr int rangePage = 1;

} // namespace

// The aperture style is read once, here, and the aperture fields format with it for as long as the
// form lives.
LensForm::LensForm(AppContext& context, Binding<RKLens> lens, QWidget* parent)
    : ModelForm(parent)
    , m_lens(std::move(lens))
    , m_apertureStyle(context.defaults.apertureStyle())
    , m_fixedFocalLength(new QCheckBox(tr("Fixed")))
    , m_fixedAperture(new QCheckBox(tr("Fixed")))
    , m_focalLengthRows(new QStackedWidget)
    , m_apertureRows(new QStackedWidget)
{
    m_make = addTextRow(QStringLiteral("Make:"), [this] { return m_lens.get().make; },
        [this](const QString& text) { edit([&](RKLens& l) { l.make = text; }); });
    m_model = addTextRow(QStringLiteral("Model:"), [this] { return m_lens.get().model; },
        [this](const QString& text) { edit([&](RKLens& l) { l.model = text; }); });
    m_serialNumber = addOptionalTextRow(QStringLiteral("Serial Number:"), [this] { return m_lens.get().serialNumber; },
        [this](const std::optional<QString>& text) { edit([&](RKLens& l) { l.serialNumber = text; }); });

    // The single field and the "Minimum" field share one binding target, minFocalLength, so the
    // number stays the same when the page turns.
    m_fixedFocalLengthField = focalLengthField(
        QStringLiteral("Min Focal Length:"), QStringLiteral(" "), minFocalLengthBinding(), false);
    m_minFocalLength = focalLengthField(
        QStringLiteral("Min Focal Length:"), QStringLiteral("Minimum"), minFocalLengthBinding(), false);
    m_maxFocalLength = focalLengthField(
        QStringLiteral("Max Focal Length:"), QStringLiteral("Maximum"), maxFocalLengthBinding(), true);
    m_focalLengthRows->insertWidget(fixedPage, m_fixedFocalLengthField);
    m_focalLengthRows->insertWidget(rangePage, rangeRow(m_minFocalLength, m_maxFocalLength));

    // The apertures run the other way round from the focal lengths: the maximum comes first,
    // cannot be empty and is shared with the single field, while the minimum is the end that may
    // be absent.
    m_fixedApertureField
        = apertureField(QStringLiteral("Max Aperture:"), QStringLiteral(" "), maxApertureBinding(), false);
    m_maxAperture
        = apertureField(QStringLiteral("Max Aperture:"), QStringLiteral("Maximum"), maxApertureBinding(), false);
    m_minAperture
        = apertureField(QStringLiteral("Min Aperture:"), QStringLiteral("Minimum"), minApertureBinding(), true);
    m_apertureRows->insertWidget(fixedPage, m_fixedApertureField);
    m_apertureRows->insertWidget(rangePage, rangeRow(m_maxAperture, m_minAperture));

    // The toggles carry their row titles in the label column, lined up on
    // the toggle's text.
    addSpacing();
    form()->addRow(verbatimLabel(localized(QStringLiteral("Focal Length:"))), m_fixedFocalLength);
    form()->addRow(QString(), m_focalLengthRows);
    form()->addRow(verbatimLabel(localized(QStringLiteral("Aperture:"))), m_fixedAperture);
    form()->addRow(QString(), m_apertureRows);
    m_fixedFocalLength->setAccessibleName(localized(QStringLiteral("Focal Length:")) + u' ' + tr("Fixed"));
    m_fixedAperture->setAccessibleName(localized(QStringLiteral("Aperture:")) + u' ' + tr("Fixed"));

    // clicked comes from the user alone. With toggled, the setChecked calls of the refresh would
    // count as edits and write to the lens again. For a 50 mm lens, turning "Fixed" off stores a
    // maximum of 50, and both fields start at 50; turning it on for a 24 to 70 mm lens drops the
    // 70 and keeps the 24.
    connect(m_fixedFocalLength, &QCheckBox::clicked, this, [this](bool fixed) {
        edit([&](RKLens& l) {
            l.maxFocalLength = fixed ? std::nullopt : std::optional<double>(l.minFocalLength);
        });
    });
    connect(m_fixedAperture, &QCheckBox::clicked, this, [this](bool fixed) {
        // The end that stays is maxAperture: a lens of f/2.8 to f/22 becomes a fixed f/2.8, and
        // turning the toggle off again gives f/2.8 at both ends, not the former 22.
        edit([&](RKLens& l) { l.minAperture = fixed ? std::nullopt : std::optional<double>(l.maxAperture); });
    });
    // Runs on each refresh and derives the toggles and pages from the lens as it is now, whoever
    // changed it.
    onRefresh([this] {
        const RKLens current = m_lens.get();
        m_fixedFocalLength->setChecked(!current.maxFocalLength);
        m_fixedAperture->setChecked(!current.minAperture);
        m_focalLengthRows->setCurrentIndex(current.maxFocalLength ? rangePage : fixedPage);
        m_apertureRows->setCurrentIndex(current.minAperture ? rangePage : fixedPage);
        // The fields of the hidden pages are reloaded too, so that a page shows the current
        // numbers as soon as it is turned to.
        for (FormValueField* field : { m_fixedFocalLengthField, m_minFocalLength, m_maxFocalLength,
                 m_fixedApertureField, m_maxAperture, m_minAperture })
            field->reload();
    });

    // The last function asks the current lens for its default name at each call, so edits made in
    // the rows above are taken into account.
    m_filename = addFilenameRows(QStringLiteral("A custom filename component for matching this lens."),
        [this] { return m_lens.get().customName; },
        [this](const std::optional<QString>& text) { edit([&](RKLens& l) { l.customName = text; }); },
        [this] { return m_lens.get().defaultFilename(); });
}

// The maximum focal length needs no such choice, as it has a field on the range page only.
FormValueField* LensForm::minFocalLengthField() const
{
    return m_focalLengthRows->currentIndex() == fixedPage ? m_fixedFocalLengthField : m_minFocalLength;
}

FormValueField* LensForm::maxApertureField() const
{
    return m_apertureRows->currentIndex() == fixedPage ? m_fixedApertureField : m_maxAperture;
}

// Starts from the lens as the binding gives it now, so a change to one member keeps what the other
// rows have written. The set has to come before the refresh, because the rows read the lens back
// through the binding.
void LensForm::edit(const std::function<void(RKLens&)>& change)
{
    RKLens lens = m_lens.get();
    change(lens);
    m_lens.set(lens);
    refresh();
}

// The member is a plain double with no state for "none", so an empty value is ignored and the lens
// keeps its number.
Binding<std::optional<double>> LensForm::minFocalLengthBinding()
{
    return { [this] { return std::optional<double>(m_lens.get().minFocalLength); },
        [this](const std::optional<double>& value) {
            if (value)
                edit([&](RKLens& l) { l.minFocalLength = *value; });
        } };
}

// An empty value is stored here. It makes the lens a fixed one: the refresh that follows checks
// the toggle and returns to the single field.
Binding<std::optional<double>> LensForm::maxFocalLengthBinding()
{
    return { [this] { return m_lens.get().maxFocalLength; },
        [this](const std::optional<double>& value) { edit([&](RKLens& l) { l.maxFocalLength = value; }); } };
}

// Like the minimum focal length, the maximum aperture has no empty state, so an empty value
// changes nothing.
Binding<std::optional<double>> LensForm::maxApertureBinding()
{
    return { [this] { return std::optional<double>(m_lens.get().maxAperture); },
        [this](const std::optional<double>& value) {
            if (value)
                edit([&](RKLens& l) { l.maxAperture = *value; });
        } };
}

// An empty value is stored and makes the aperture fixed, as it does for the maximum focal length.
Binding<std::optional<double>> LensForm::minApertureBinding()
{
    return { [this] { return m_lens.get().minAperture; },
        [this](const std::optional<double>& value) { edit([&](RKLens& l) { l.minAperture = value; }); } };
}

// The optional flag chooses what an emptied field does, and has to agree with the binding: clears
// for the end that may be absent, refused for the one the lens must have.
FormValueField* LensForm::focalLengthField(
    const QString& title, const QString& caption, Binding<std::optional<double>> value, bool optional)
{
    return new FormValueField(title, caption, std::move(value),
        optional ? ExposureValueField::EmptyText::clears : ExposureValueField::EmptyText::refused,
        [](double millimetres) { return FocalLengthFormat().format(millimetres); }, &FocalLengthField::parse);
}

FormValueField* LensForm::apertureField(
    const QString& title, const QString& caption, Binding<std::optional<double>> value, bool optional)
{
    // The style is captured by value, so the formatter does not depend on the form.
    return new FormValueField(title, caption, std::move(value),
        optional ? ExposureValueField::EmptyText::clears : ExposureValueField::EmptyText::refused,
        [style = m_apertureStyle](double fNumber) { return ApertureFormat(style).format(fNumber); },
        &ApertureField::parse);
}

// Equal stretch gives both fields half of the width each, and without margins the pair lines up
// with the single field on the other page. The layout makes the row the parent of both fields, and
// the stack then takes the row.
QWidget* LensForm::rangeRow(QWidget* first, QWidget* second)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first, 1, Qt::AlignVCenter);
    layout->addWidget(second, 1, Qt::AlignVCenter);
    return row;
}
