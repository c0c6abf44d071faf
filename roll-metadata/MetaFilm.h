#pragma once

#include "EXIFTagConstants.h"
#include "FilmProcess.h"
#include "Metadata.h"
#include "MetadataEncodable.h"
#include "RKFilmStock.h"

#include <optional>

class Database;

// The film tags of one image: the film and its process as the software text,
// its speed as ISO, the light of its colour balance and a manual white
// balance. The image's XMP copies of these tags go.
struct MetaFilm : MetadataEncodable {
    Metadata<QString> filmStock{QString(), EXIF::Software};
    Metadata<quint16> speed{0, EXIF::ISO};
    Metadata<LightSource> lightSource{LightSource::unknown, EXIF::LightSource};
    Metadata<WhiteBalance> whiteBalance{WhiteBalance::manual, EXIF::WhiteBalance};

    // Nothing unless both are present. "Manufacturer Name (C-41)"; a speed
    // outside 0...65535 is held to that range, the range of the ISO tag.
    static std::optional<MetaFilm> from(const std::optional<RKFilmStock>& stock,
                                        const std::optional<FilmProcess>& process);
    // Reads the stock's process on `database`; nothing when it has no row.
    // Throws the database's error.
    static std::optional<MetaFilm> from(const std::optional<RKFilmStock>& stock, Database& database);
    // Keys "filmStock", "speed", "lightSource", "whiteBalance".
    static MetaFilm decode(const nlohmann::json& json);

    void forEachField(const FieldVisitor& visit) const override;
    // "filmStock speed".
    QString description() const;

    friend bool operator==(const MetaFilm& left, const MetaFilm& right);
    // Film text less and speed less, both; never sort by it.
    friend bool operator<(const MetaFilm& left, const MetaFilm& right);
};

size_t qHash(const MetaFilm& film, size_t seed = 0);
