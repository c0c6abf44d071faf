#pragma once

#include "ExposureValueField.h"
#include "FilmRollMetadata.h"
#include "PhotoMetadata.h"
#include "PhotoSelection.h"

struct AppContext;

// The shutter-speed field, "Shutter Speed", in seconds: "1/250s" for a
// fraction, "2s" from one second up. "1/250" reads as 0.004 s, "250" as
// 250 s.
class ShutterSpeedField : public ExposureValueField
{
    Q_OBJECT

public:
    explicit ShutterSpeedField(AppContext& context, QWidget* parent = nullptr);
    ShutterSpeedField(AppContext& context, const FilmRollMetadata& roll, QWidget* parent = nullptr);
    ShutterSpeedField(AppContext& context, const PhotoMetadata& photo, QWidget* parent = nullptr);
    ShutterSpeedField(AppContext& context, const PhotoSelection& photos, QWidget* parent = nullptr);
    explicit ShutterSpeedField(ExposureBinding value, QWidget* parent = nullptr);

    // The same records as stored again (after a write, a re-dating, a change
    // elsewhere): the value shown follows them unless the user is typing a
    // new one, and writes go to them.
    void setRecords(AppContext& context, const FilmRollMetadata& roll);
    void setRecords(AppContext& context, const PhotoSelection& photos);

    // Reads seconds in the user's locale or with "." as the decimal point.
    static std::optional<double> parse(const QString& text);

protected:
    QString formatValue(double value) const override;
    std::optional<double> parseText(const QString& text) const override;
};
