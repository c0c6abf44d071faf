/*
 * Shows and reads an f-number through the value machinery of ExposureValueField, adding the lens
 * limits and the notation setting. The public constructors and setRecords() each pair a value
 * binding with the lens of the same records, and end in setLens(). The current lens and style are
 * kept in m_lens and m_style, and the prompt depends on both, so setLens() and applyStyle() each
 * rebuild it.
 */
#include "ApertureField.h"

#include "AppContext.h"
#include "CommittingLineEdit.h"
#include "ExposureBindings.h"
#include "LensSpecificationFormat.h"
#include "LocalizedNumberText.h"
#include "UserDefaults.h"

namespace {

// The first photo's lens stands for the whole selection, even when later photos have other lenses.
// An empty selection gives no lens, just like a first photo without one.
std::optional<RKLens> firstLens(const PhotoSelection& photos)
{
    return photos.first() ? photos.first()->lens : std::nullopt;
}

} // namespace

ApertureField::ApertureField(AppContext& context, QWidget* parent)
    : ApertureField(context, ExposureBindings::detached(), std::nullopt, parent)
{ }

ApertureField::ApertureField(AppContext& context, const FilmRollMetadata& roll, QWidget* parent)
    : ApertureField(context, ExposureBindings::roll(FilmRoll::Columns::aperture, roll, context.database),
        roll.lens, parent)
{ }

ApertureField::ApertureField(AppContext& context, const PhotoMetadata& photo, QWidget* parent)
    : ApertureField(context, ExposureBindings::photo(FilmPhoto::Columns::aperture, photo, context.database),
        photo.lens, parent)
{ }

ApertureField::ApertureField(AppContext& context, const PhotoSelection& photos, QWidget* parent)
    : ApertureField(context, ExposureBindings::photos(FilmPhoto::Columns::aperture, photos, context.database),
        firstLens(photos), parent)
{ }

ApertureField::ApertureField(
    AppContext& context, ExposureBinding value, std::optional<RKLens> lens, QWidget* parent)
    : ExposureValueField(QStringLiteral("Aperture"), std::move(value), EmptyText::clears, parent)
    , m_style(context.defaults.apertureStyle())
{
    setLens(lens);
    // Virtual calls made while the base constructor runs do not reach this class, so the value is
    // shown from here, once formatValue() and m_style are usable.
    applyStyle(m_style);
    connect(&context.defaults, &UserDefaults::apertureStyleChanged, this, &ApertureField::applyStyle);
}

void ApertureField::setRecords(AppContext& context, const FilmRollMetadata& roll)
{
    setLens(roll.lens);
    setValueBinding(ExposureBindings::roll(FilmRoll::Columns::aperture, roll, context.database));
}

void ApertureField::setRecords(AppContext& context, const PhotoSelection& photos)
{
    setLens(firstLens(photos));
    setValueBinding(ExposureBindings::photos(FilmPhoto::Columns::aperture, photos, context.database));
}

void ApertureField::setLens(const std::optional<RKLens>& lens)
{
    m_lens = lens;
    // A lens counts as fixed when it is present but has no minAperture. Without a lens the field
    // stays enabled, since nothing limits the value.
    const bool fixed = m_lens && !m_lens->minAperture;
    setTextFieldEnabled(!fixed);
    setPrompt(prompt(m_lens, m_style));
    // A disabled field says why it cannot be typed in.
    const QString why = fixed
        ? QStringLiteral("The lens %1 has a fixed aperture; the aperture is the lens's.").arg(m_lens->description())
        : QString();
    textField()->setToolTip(why);
    setToolTip(why);
}

QString ApertureField::prompt(const std::optional<RKLens>& lens, ApertureFormat::Style style)
{
    if (!lens)
        return QString();
    return LensSpecificationFormat(
        LensSpecificationFormat::LensValues::none, LensSpecificationFormat::LensValues::range, style)
        .format(lens->lensInfo());
}

std::optional<double> ApertureField::parse(const QString& text)
{
    QString number = text.trimmed();
    // The ratio notation begins with a digit of its own: "1∶2.8" is 2.8.
    for (const QString& ratio : { ApertureFormat::prefix(ApertureFormat::Style::ratio), QStringLiteral("1:") }) {
        // The size check leaves a bare "1:" whole, so it reaches the parser as typed instead of as
        // empty text. For "1: 4", two characters are dropped and the trim leaves "4".
        if (number.startsWith(ratio) && number.size() > ratio.size()) {
            number = number.sliced(ratio.size()).trimmed();
            break;
        }
    }
    try {
        return ApertureFormat().parseStrategy.parse(LocalizedNumberText::toCodedForm(number));
    } catch (const ApertureFormat::ParseError&) {
        // Text that is not an f-number is an ordinary result while typing, so the parse error
        // becomes nullopt here.
        return std::nullopt;
    }
}

QString ApertureField::formatValue(double value) const
{
    return ApertureFormat(m_style).format(value);
}

std::optional<double> ApertureField::parseText(const QString& text) const
{
    return parse(text);
}

void ApertureField::applyStyle(ApertureFormat::Style style)
{
    // The style is stored first because formatValue() reads m_style, not the argument.
    m_style = style;
    setPrompt(prompt(m_lens, m_style));
    showValue();
}
