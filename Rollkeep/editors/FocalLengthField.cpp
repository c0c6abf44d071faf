/*
 * Shows and edits a focal length through a value binding, with the lens deciding the prompt and
 * whether text can be entered. The constructors and setRecords() both take the lens and the
 * binding from the same records, so the two stay matched. Typed text is parsed into a number or
 * refused as no value, and stored numbers are formatted for display.
 */
#include "FocalLengthField.h"

#include "AppContext.h"
#include "ExposureBindings.h"
#include "FocalLengthFormat.h"
#include "LensSpecificationFormat.h"
#include "LocalizedNumberText.h"

FocalLengthField::FocalLengthField(AppContext&, QWidget* parent)
    : FocalLengthField(ExposureBindings::detached(), std::nullopt, parent)
{ }

FocalLengthField::FocalLengthField(AppContext& context, const FilmRollMetadata& roll, QWidget* parent)
    : FocalLengthField(
        ExposureBindings::roll(FilmRoll::Columns::focalLength, roll, context.database), roll.lens, parent)
{ }

FocalLengthField::FocalLengthField(AppContext& context, const PhotoMetadata& photo, QWidget* parent)
    : FocalLengthField(
        ExposureBindings::photo(FilmPhoto::Columns::focalLength, photo, context.database), photo.lens, parent)
{ }

// The first photo's lens stands for the whole selection; an empty selection counts as having no
// lens.
FocalLengthField::FocalLengthField(AppContext& context, const PhotoSelection& photos, QWidget* parent)
    : FocalLengthField(ExposureBindings::photos(FilmPhoto::Columns::focalLength, photos, context.database),
        photos.first() ? photos.first()->lens : std::nullopt, parent)
{ }

FocalLengthField::FocalLengthField(
    ExposureBinding value, std::optional<RKLens> lens, QWidget* parent)
    : ExposureValueField(QStringLiteral("Focal Length"), std::move(value), EmptyText::clears, parent)
{
    setLens(lens);
    // Called here and not left to the base constructor, during which this class's formatValue()
    // could not yet be reached.
    showValue();
}

void FocalLengthField::setRecords(AppContext& context, const FilmRollMetadata& roll)
{
    setLens(roll.lens);
    setValueBinding(ExposureBindings::roll(FilmRoll::Columns::focalLength, roll, context.database));
}

void FocalLengthField::setRecords(AppContext& context, const PhotoSelection& photos)
{
    setLens(photos.first() ? photos.first()->lens : std::nullopt);
    setValueBinding(ExposureBindings::photos(FilmPhoto::Columns::focalLength, photos, context.database));
}

void FocalLengthField::setLens(const std::optional<RKLens>& lens)
{
    m_lens = lens;
    // A lens without a maximum focal length is taken as a prime. A 24–70mm zoom leaves the text
    // enabled, a lens with only a minimum of 50 disables it, and having no lens leaves it enabled.
    setTextFieldEnabled(!(m_lens && !m_lens->maxFocalLength));
    setPrompt(prompt(m_lens));
}

QString FocalLengthField::prompt(const std::optional<RKLens>& lens)
{
    if (!lens)
        return QString();
    // Only the focal-length part of the lens is wanted, so the aperture part is switched off.
    return LensSpecificationFormat(LensSpecificationFormat::LensValues::range,
        LensSpecificationFormat::LensValues::none, ApertureFormat::Style::fStop)
        .format(lens->lensInfo());
}

std::optional<double> FocalLengthField::parse(const QString& text)
{
    try {
        return FocalLengthFormat().parseStrategy.parse(LocalizedNumberText::toCodedForm(text.trimmed()));
    } catch (const FocalLengthFormat::ParseError&) {
        // A parse error becomes an empty result, so callers need not handle that exception.
        return std::nullopt;
    }
}

QString FocalLengthField::formatValue(double value) const
{
    return FocalLengthFormat().format(value);
}

std::optional<double> FocalLengthField::parseText(const QString& text) const
{
    return parse(text);
}
