#pragma once

#include <QString>

#include <optional>

// What a JPEG's frame header says of its picture weighed against its file
// and against what one decode may take, before the decoder allocates for
// it. The decoder trusts the header: a file of a few hundred bytes that
// claims 60,000 x 60,000 pixels is decoded at an eighth of that (a 225 MB
// picture of grey), and a progressive one makes libjpeg set aside every
// coefficient of the whole picture, 10 GB.
namespace JpegClaims {

// Why the JPEG at `path` cannot be decoded as its header says, in words for
// the log; nothing when it can, or when its header cannot be read here (the
// decoder then says what is wrong).
std::optional<QString> refusal(const QString& path);

} // namespace JpegClaims
