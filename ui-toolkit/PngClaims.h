#pragma once

#include <QString>

#include <optional>

// What a PNG's chunks say of themselves and of its picture weighed against
// its file and against what one decode may take, before the decoder reads
// it. libpng trusts a chunk's length: it sets aside and fills that much for
// a text chunk after the picture data before it finds the file ends, 2 GB
// for a file of a few hundred bytes; and Qt's bound on a decode's memory
// covers the picture alone.
namespace PngClaims {

// Why the PNG at `path` cannot be decoded as its chunks say, in words for
// the log; nothing when it can, or when it is no PNG read here (the decoder
// then says what is wrong).
std::optional<QString> refusal(const QString& path);

} // namespace PngClaims
