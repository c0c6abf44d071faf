/*
 * Delegates formatting and parsing to two functions given at construction, so one class serves
 * number fields of different formats.
 */
#include "FormValueField.h"

#include "CommittingLineEdit.h"
#include "LabelledView.h"
#include "ViewSupport.h"

#include <QLabel>

FormValueField::FormValueField(const QString& title, const QString& caption, Binding<std::optional<double>> value,
    EmptyText emptyText, Format format, Parse parse, QWidget* parent)
    : ExposureValueField(title, std::move(value), emptyText, parent)
    , m_format(std::move(format))
    , m_parse(std::move(parse))
{
    labelledView()->caption()->setText(localized(caption));
    // Must follow the storing of m_format, which formatValue() calls to turn a number into text.
    showValue();
}

QString FormValueField::formatValue(double value) const
{
    return m_format(value);
}

std::optional<double> FormValueField::parseText(const QString& text) const
{
    return m_parse(text);
}
