#pragma once

#include "ApertureFormat.h"
#include "ExposureValueField.h"
#include "FilmRollMetadata.h"
#include "PhotoMetadata.h"
#include "PhotoSelection.h"
#include "RKLens.h"

#include <optional>

struct AppContext;

// The f-number field, "Aperture", in the notation of the apertureStyle
// setting (followed live). With a lens its prompt is the lens's aperture
// range ("f/2.8–22"), and a lens of one fixed aperture disables the text,
// whose tooltip then says so.
class ApertureField : public ExposureValueField
{
    Q_OBJECT

public:
    // Detached: no value, writes go nowhere.
    explicit ApertureField(AppContext& context, QWidget* parent = nullptr);
    // Bound to the roll's own aperture; the lens is the roll's.
    ApertureField(AppContext& context, const FilmRollMetadata& roll, QWidget* parent = nullptr);
    // Bound to the photo's aperture (its own, else the roll's as shown).
    ApertureField(AppContext& context, const PhotoMetadata& photo, QWidget* parent = nullptr);
    // Shows the first photo's value, writes to all of them.
    ApertureField(AppContext& context, const PhotoSelection& photos, QWidget* parent = nullptr);
    // Any binding, with the lens whose limits apply.
    ApertureField(AppContext& context, ExposureBinding value, std::optional<RKLens> lens,
        QWidget* parent = nullptr);

    // The same records as stored again (after a write, a re-dating, a change
    // elsewhere): the value shown follows them unless the user is typing a
    // new one, and writes go to them.
    void setRecords(AppContext& context, const FilmRollMetadata& roll);
    void setRecords(AppContext& context, const PhotoSelection& photos);

    const std::optional<RKLens>& lens() const { return m_lens; }
    // The lens's aperture range in a style; empty without a lens.
    static QString prompt(const std::optional<RKLens>& lens, ApertureFormat::Style style);
    // Reads an f-number typed in any of the notations, in the user's locale
    // or with "." as the decimal point.
    static std::optional<double> parse(const QString& text);

protected:
    QString formatValue(double value) const override;
    std::optional<double> parseText(const QString& text) const override;

private:
    void applyStyle(ApertureFormat::Style style);
    void setLens(const std::optional<RKLens>& lens);

    std::optional<RKLens> m_lens;
    ApertureFormat::Style m_style;
};
