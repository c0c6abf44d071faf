#include "EVField.h"

#include "AppContext.h"
#include "ExifNumberFormat.h"
#include "ExposureBindings.h"
#include "LocalizedNumberText.h"

#include <cmath>
#include <memory>

namespace {

Binding<std::optional<double>> optionalOf(Binding<double> value)
{
    return Binding<std::optional<double>>([value] { return std::optional<double>(value.get()); },
        [value](const std::optional<double>& number) {
            if (number)
                value.set(*number);
        });
}

// A value of the field's own, so a field with no record keeps what is typed:
// the field reads its binding back after each write.
Binding<double> held(double initial)
{
    auto value = std::make_shared<double>(initial);
    return Binding<double>([value] { return *value; }, [value](const double& typed) { *value = typed; });
}

} // namespace

EVField::EVField(AppContext&, QWidget* parent)
    : EVField(held(0), parent)
{ }

EVField::EVField(AppContext& context, const FilmRollMetadata& roll, QWidget* parent)
    : EVField(ExposureBindings::exposureCompensation(roll, context.database), parent)
{ }

EVField::EVField(Binding<double> value, QWidget* parent)
    : ExposureValueField(QStringLiteral("Exposure Compensation"), optionalOf(std::move(value)),
        EmptyText::ignored, parent)
{
    showValue();
}

void EVField::setRecords(AppContext& context, const FilmRollMetadata& roll)
{
    setValueBinding(optionalOf(ExposureBindings::exposureCompensation(roll, context.database)));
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
