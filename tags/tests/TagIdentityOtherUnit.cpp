#include "TagIdentityOtherUnit.h"

#include "EXIFTagConstants.h"
#include "XMPTagConstants.h"

// Addresses taken in a translation unit of their own.
const void* makeTagSeenFromOtherUnit()
{
    return &EXIF::Make;
}

const void* ratingTagSeenFromOtherUnit()
{
    return &XMP::Rating;
}
