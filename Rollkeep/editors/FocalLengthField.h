#pragma once

#include "ExposureValueField.h"
#include "FilmRollMetadata.h"
#include "PhotoMetadata.h"
#include "PhotoSelection.h"
#include "RKLens.h"

#include <optional>

struct AppContext;

// The focal-length field, "Focal Length", in millimetres. With a lens its
// prompt is the lens's focal-length range ("24–70mm"), and a prime lens
// disables the text.
class FocalLengthField : public ExposureValueField
{
    Q_OBJECT

public:
    explicit FocalLengthField(AppContext& context, QWidget* parent = nullptr);
    FocalLengthField(AppContext& context, const FilmRollMetadata& roll, QWidget* parent = nullptr);
    FocalLengthField(AppContext& context, const PhotoMetadata& photo, QWidget* parent = nullptr);
    FocalLengthField(AppContext& context, const PhotoSelection& photos, QWidget* parent = nullptr);
    FocalLengthField(ExposureBinding value, std::optional<RKLens> lens, QWidget* parent = nullptr);

    // The same records as stored again (after a write, a re-dating, a change
    // elsewhere): the value shown follows them unless the user is typing a
    // new one, and writes go to them.
    void setRecords(AppContext& context, const FilmRollMetadata& roll);
    void setRecords(AppContext& context, const PhotoSelection& photos);

    const std::optional<RKLens>& lens() const { return m_lens; }
    static QString prompt(const std::optional<RKLens>& lens);
    // Reads millimetres in the user's locale or with "." as the decimal point.
    static std::optional<double> parse(const QString& text);

protected:
    QString formatValue(double value) const override;
    std::optional<double> parseText(const QString& text) const override;

private:
    void setLens(const std::optional<RKLens>& lens);

    std::optional<RKLens> m_lens;
};
