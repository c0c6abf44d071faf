#pragma once

#include "ExposureValueField.h"

#include <functional>

// A number field of a model form (a lens's focal lengths and apertures): an
// exposure value field with its own format, whose caption may differ from
// its title ("Minimum" under "Min Focal Length:").
class FormValueField : public ExposureValueField
{
    Q_OBJECT

public:
    using Format = std::function<QString(double)>;
    using Parse = std::function<std::optional<double>(const QString&)>;

    FormValueField(const QString& title, const QString& caption, Binding<std::optional<double>> value,
        EmptyText emptyText, Format format, Parse parse, QWidget* parent = nullptr);

protected:
    QString formatValue(double value) const override;
    std::optional<double> parseText(const QString& text) const override;

private:
    Format m_format;
    Parse m_parse;
};
