/*
 * Passes one shared encoder to the fields in turn, so a later field can overwrite a key an earlier
 * one wrote.
 */
#include "MetadataEncodable.h"

void MetadataEncodable::encode(MetadataEncoder& encoder) const
{
    forEachField([&encoder](const MetadataField& field) { field.encodeField(encoder); });
}
