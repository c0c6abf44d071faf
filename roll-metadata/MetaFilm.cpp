/*
 * Builds the film tags of one image from a film stock and its process, reads them back from JSON,
 * and passes them to a visitor, followed by the XMP tags to remove. The overload that takes a
 * database only looks up the process; the other does the conversion. Film text and speed count in
 * equality, order and hash, the light source in equality and hash only, and the white balance in
 * none.
 */
#include "MetaFilm.h"

#include "CanonicalText.h"
#include "MetadataKeyedReader.h"
#include "RemovedTags.h"
#include "RollMetadataLog.h"
#include "XMPTagConstants.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

std::optional<MetaFilm> MetaFilm::from(const std::optional<RKFilmStock>& stock, const std::optional<FilmProcess>& process)
{
    if (!stock || !process)
        return std::nullopt;
    MetaFilm record;
    // A stock described as "Acme Pan" with the process "C-41" gives "Acme Pan (C-41)".
    record.filmStock.setWrappedValue(stock->description() + u" ("_s + process->process + u')');
    // EXIF's ISO holds 0 to 65535; the catalogue's speed is any whole number.
    const qint64 speed = std::clamp<qint64>(stock->speed, 0, 65535);
    // A speed of 100000 has become 65535 here and one of -5 has become 0. Either differs from the
    // stock's own and is logged, but the record is still made.
    if (speed != stock->speed) {
        qCWarning(lcMetaFilm, "Film stock %s has the speed %lld, which EXIF cannot hold; writing ISO %lld",
                  qUtf8Printable(stock->description()), static_cast<long long>(stock->speed),
                  static_cast<long long>(speed));
    }
    // The clamp above keeps this narrowing from wrapping around.
    record.speed.setWrappedValue(static_cast<quint16>(speed));
    record.lightSource.setWrappedValue(RKFilmStock::lightSource(stock->colorBalance));
    record.whiteBalance.setWrappedValue(WhiteBalance::manual);
    return record;
}

std::optional<MetaFilm> MetaFilm::from(const std::optional<RKFilmStock>& stock, Database& database)
{
    // Checked before the lookup, which goes through the stock itself.
    if (!stock)
        return std::nullopt;
    return from(stock, stock->process(database));
}

MetaFilm MetaFilm::decode(const nlohmann::json& json)
{
    const MetadataKeyedReader reader(json);
    MetaFilm record;
    record.filmStock = Metadata<QString>::decode(reader.at("filmStock"));
    record.speed = Metadata<quint16>::decode(reader.at("speed"));
    record.lightSource = Metadata<LightSource>::decode(reader.at("lightSource"));
    record.whiteBalance = Metadata<WhiteBalance>::decode(reader.at("whiteBalance"));
    return record;
}

void MetaFilm::forEachField(const FieldVisitor& visit) const
{
    visit(filmStock);
    visit(speed);
    visit(lightSource);
    visit(whiteBalance);
    // The list is fixed, since each EXIF field of this record has a value that takes the place of
    // the image's own.
    visit(RemovedTags(XMP::Software, XMP::ISO, XMP::PhotographicSensitivity, XMP::LightSource, XMP::WhiteBalance));
}

QString MetaFilm::description() const
{
    return filmStock.wrappedValue() + u' ' + QString::number(speed.wrappedValue());
}

bool operator==(const MetaFilm& left, const MetaFilm& right)
{
    return CanonicalText::equal(left.filmStock.wrappedValue(), right.filmStock.wrappedValue())
        && left.speed == right.speed && left.lightSource == right.lightSource;
}

bool operator<(const MetaFilm& left, const MetaFilm& right)
{
    return CanonicalText::less(left.filmStock.wrappedValue(), right.filmStock.wrappedValue())
        && left.speed.wrappedValue() < right.speed.wrappedValue();
}

size_t qHash(const MetaFilm& film, size_t seed)
{
    // Hashed through CanonicalText, as equality compares it; a plain hash of the text could set
    // equal films apart.
    seed = CanonicalText::hash(film.filmStock.wrappedValue(), seed);
    return qHashMulti(seed, film.speed.wrappedValue(), ExifValues::rawValue(film.lightSource.wrappedValue()));
}
