#pragma once

#include <QDebug>
#include <QList>
#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <optional>

class LensSpecificationFormat;

// A lens as the EXIF LensInfo tag describes it: its focal length (mm) and its
// aperture (f-number), each one fixed number, a range, or not given.
class LensSpecification
{
public:
    class Spec
    {
    public:
        enum class Kind { fixed, range, notSpecified };

        // Not specified.
        Spec() = default;
        static Spec fixed(double value) { return Spec(Kind::fixed, value, value); }
        // No order is imposed: min may equal or exceed max.
        static Spec range(double min, double max) { return Spec(Kind::range, min, max); }
        static Spec notSpecified() { return Spec(); }

        Kind kind() const { return m_kind; }
        bool isFixed() const { return m_kind == Kind::fixed; }
        // [x] for a fixed value, [min, max] for a range, [] when not specified.
        QList<double> array() const;
        std::optional<double> minValue() const;
        std::optional<double> shortValue() const { return minValue(); }
        std::optional<double> maxValue() const;
        // In the current locale: "50", "24-70"; a range with equal ends shows
        // one number; not specified is the empty text.
        QString description() const;

        friend bool operator==(const Spec&, const Spec&) = default;

    private:
        Spec(Kind kind, double min, double max)
            : m_kind(kind)
            , m_min(min)
            , m_max(max)
        { }

        Kind m_kind = Kind::notSpecified;
        double m_min = 0;
        double m_max = 0;
    };

    Spec focalLength;
    Spec aperture;

    LensSpecification() = default;
    LensSpecification(Spec focalLength_, Spec aperture_)
        : focalLength(focalLength_)
        , aperture(aperture_)
    { }
    // From a lens record's fields: an absent maximum gives a fixed value, a
    // present one a range, taken as it is even when not above the minimum.
    LensSpecification(double minFocalLength, std::optional<double> maxFocalLength, double minAperture,
        std::optional<double> maxAperture);

    // The coded form: four numbers in the locale-independent decimal form,
    // separated by single spaces, focal pair then aperture pair ("24 70 2.8 4";
    // a fixed value is its number and 0; not specified is 0 and 0).
    QString codedText() const;
    // Reads the coded form. A number that cannot be read counts as 0, as does a
    // missing one; numbers after the fourth are ignored. Never fails.
    static LensSpecification fromCodedText(QStringView text);

    // The printed form: "Lens (50.0 0.0 1.8 0.0)".
    QString description() const;

    // The text that the given LensSpecificationFormat style shows for this lens.
    QString formatted(const LensSpecificationFormat& style) const;

    friend bool operator==(const LensSpecification&, const LensSpecification&) = default;
};

QDebug operator<<(QDebug debug, const LensSpecification& lensInfo);

// In JSON a LensSpecification is its coded text; any other JSON type is an
// ExifDecodingError of kind typeMismatch.
void to_json(nlohmann::json& json, const LensSpecification& lensInfo);
void from_json(const nlohmann::json& json, LensSpecification& lensInfo);
