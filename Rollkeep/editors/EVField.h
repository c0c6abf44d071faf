#pragma once

#include "ExposureValueField.h"
#include "FilmRollMetadata.h"

struct AppContext;

// The roll's exposure compensation, "Exposure Compensation", in EV, with the
// sign shown except for zero ("+1.5", "-0.5", "0"). The value is never
// absent: an empty text is refused.
class EVField : public ExposureValueField
{
    Q_OBJECT

public:
    // Detached: 0, writes go nowhere.
    explicit EVField(AppContext& context, QWidget* parent = nullptr);
    EVField(AppContext& context, const FilmRollMetadata& roll, QWidget* parent = nullptr);

    // The same roll as stored again: the value shown follows it unless the
    // user is typing a new one.
    void setRecords(AppContext& context, const FilmRollMetadata& roll);

    // Reads a signed number in the user's locale or with "." as the decimal point.
    static std::optional<double> parse(const QString& text);

protected:
    QString formatValue(double value) const override;
    std::optional<double> parseText(const QString& text) const override;

private:
    EVField(ExposureBinding value, QWidget* parent);
};
