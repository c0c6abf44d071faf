#pragma once

#include <QString>

#include <cstdint>
#include <optional>

typedef struct tiff TIFF;

// What a TIFF's directory says of its picture (its size, its strips or
// tiles and where their data lies) weighed against what its file can hold,
// before anything is allocated for the picture. A directory is a claim: a
// damaged or hostile file of a few hundred bytes can claim a picture of
// billions of pixels.
namespace TiffClaims {

struct Verdict {
    // Why the picture cannot be what its directory says, in words for the
    // log; nothing when it can.
    std::optional<QString> refusal;
    // The most bytes one strip or tile takes in the file, and decoded: what
    // libtiff holds when it reads one whole.
    std::uint64_t largestStored = 0;
    std::uint64_t largestDecoded = 0;
};

// The picture's pixels must be work a real scan of `fileSize` bytes can
// be (see DecodeLimit.h), and each strip or tile must lie within the file's
// `fileSize` bytes and hold its rows: uncompressed, byte for byte;
// compressed, within the most its scheme can expand a byte to.
Verdict weigh(TIFF* tiff, std::uint64_t fileSize);

} // namespace TiffClaims
