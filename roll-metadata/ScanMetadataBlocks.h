#pragma once

#include <QString>
#include <QStringView>

// Which of the blocks a roll write removes companion tags from a scan
// holds: its EXIF block and its XMP packet. Every removal costs exiftool
// time for every scan it is sent for, found or not, and a scan from a film
// scanner usually holds neither block, so a removal goes only to a scan
// that holds the block it lies in.
//
// Read from the head of the file (the segments of a JPEG up to its picture,
// the first directory of a TIFF), a few small reads whatever the file's
// size. Where the file is of another kind, or cannot be read as its kind
// says, both blocks count as held: a removal sent in vain costs time, one
// left out would leave a fact stated twice.
struct ScanMetadataBlocks {
    bool exif = true;
    bool xmp = true;

    static ScanMetadataBlocks of(const QString& path);

    // Whether the scan may hold the tag of exiftool's key `key` ("EXIF:...",
    // "XMP:..."); a key of another group is always taken as held.
    bool mayHold(QStringView key) const;
};
