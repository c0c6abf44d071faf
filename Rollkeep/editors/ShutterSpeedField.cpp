/*
 * Ties an exposure-value editor to the shutter-speed column of a roll, a photo or a selection of
 * photos, or to no record at all. The constructors taking an AppContext only pick a binding and
 * delegate to the last one; setRecords() swaps the binding later. Text and numbers are converted
 * through the formatValue() and parseText() overrides.
 */
#include "ShutterSpeedField.h"

#include "AppContext.h"
#include "ExposureBindings.h"
#include "LocalizedNumberText.h"
#include "ShutterSpeedFormat.h"

ShutterSpeedField::ShutterSpeedField(AppContext&, QWidget* parent)
    : ShutterSpeedField(ExposureBindings::detached(), parent)
{ }

ShutterSpeedField::ShutterSpeedField(AppContext& context, const FilmRollMetadata& roll, QWidget* parent)
    : ShutterSpeedField(ExposureBindings::roll(FilmRoll::Columns::shutterSpeed, roll, context.database), parent)
{ }

ShutterSpeedField::ShutterSpeedField(AppContext& context, const PhotoMetadata& photo, QWidget* parent)
    : ShutterSpeedField(
        ExposureBindings::photo(FilmPhoto::Columns::shutterSpeed, photo, context.database), parent)
{ }

ShutterSpeedField::ShutterSpeedField(AppContext& context, const PhotoSelection& photos, QWidget* parent)
    : ShutterSpeedField(
        ExposureBindings::photos(FilmPhoto::Columns::shutterSpeed, photos, context.database), parent)
{ }

ShutterSpeedField::ShutterSpeedField(ExposureBinding value, QWidget* parent)
    : ExposureValueField(QStringLiteral("Shutter Speed"), std::move(value), EmptyText::clears, parent)
{
    // Asked for here because a virtual call made while the base constructor runs would not reach
    // the overrides of this class.
    showValue();
}

void ShutterSpeedField::setRecords(AppContext& context, const FilmRollMetadata& roll)
{
    setValueBinding(ExposureBindings::roll(FilmRoll::Columns::shutterSpeed, roll, context.database));
}

void ShutterSpeedField::setRecords(AppContext& context, const PhotoSelection& photos)
{
    setValueBinding(ExposureBindings::photos(FilmPhoto::Columns::shutterSpeed, photos, context.database));
}

std::optional<double> ShutterSpeedField::parse(const QString& text)
{
    // A text that is no shutter speed gives an empty result, so callers need not catch ParseError.
    // Spaces around the text are cut before the number is converted.
    try {
        return ShutterSpeedFormat().parseStrategy.parse(LocalizedNumberText::toCodedForm(text.trimmed()));
    } catch (const ShutterSpeedFormat::ParseError&) {
        return std::nullopt;
    }
}

QString ShutterSpeedField::formatValue(double value) const
{
    return ShutterSpeedFormat(true).format(value);
}

std::optional<double> ShutterSpeedField::parseText(const QString& text) const
{
    return parse(text);
}
