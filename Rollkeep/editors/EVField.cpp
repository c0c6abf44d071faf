#include "EVField.h"

#include "AppContext.h"
#include "ExifNumberFormat.h"
#include "ExposureBindings.h"
#include "LocalizedNumberText.h"

#include <cmath>
#include <memory>

namespace {

// A value of the field's own, so a field with no record keeps what is typed:
// the field reads its binding back after each write. An empty text never
// reaches it (the field refuses it).
Binding<std::optional<double>> held(double initial)
{
    auto value = std::make_shared<double>(initial);
    return Binding<std::optional<double>>([value] { return std::optional<double>(*value); },
        [value](const std::optional<double>& typed) {
            if (typed)
                *value = *typed;
        });
}

} // namespace

EVField::EVField(AppContext&, QWidget* parent)
    : EVField(held(0), parent)
{ }

EVField::EVField(AppContext& context, const FilmRollMetadata& roll, QWidget* parent)
    : EVField(ExposureBindings::roll(FilmRoll::Columns::exposureCompensation, roll, context.database), parent)
{ }

EVField::EVField(ExposureBinding value, QWidget* parent)
    : ExposureValueField(QStringLiteral("Exposure Compensation"), std::move(value), EmptyText::refused, parent)
{
    showValue();
}

void EVField::setRecords(AppContext& context, const FilmRollMetadata& roll)
{
    setValueBinding(ExposureBindings::roll(FilmRoll::Columns::exposureCompensation, roll, context.database));
}

std::optional<double> EVField::parse(const QString& text)
{
    const std::optional<double> number
        = ExifNumberFormat::parseCoded(LocalizedNumberText::toCodedForm(text.trimmed()));
    if (number && std::isfinite(*number))
        return *number;
    return std::nullopt;
}

QString EVField::formatValue(double value) const
{
    return ExifNumberFormat::exposureCompensation(value);
}

std::optional<double> EVField::parseText(const QString& text) const
{
    return parse(text);
}
