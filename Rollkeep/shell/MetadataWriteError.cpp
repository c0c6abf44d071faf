#include "MetadataWriteError.h"

using namespace Qt::StringLiterals;

MetadataWriteError MetadataWriteError::exiftoolError(std::optional<QString> message)
{
    return MetadataWriteError(Kind::exiftoolError, std::move(message));
}

MetadataWriteError MetadataWriteError::fileImport(QString message)
{
    return MetadataWriteError(Kind::fileImport, std::move(message));
}

MetadataWriteError MetadataWriteError::unknown()
{
    return MetadataWriteError(Kind::unknown, std::nullopt);
}

QString MetadataWriteError::description() const
{
    switch (m_kind) {
    case Kind::exiftoolError:
        return u"There was a problem writing metadata to the roll."_s;
    case Kind::fileImport:
        return m_message.value_or(QString());
    case Kind::unknown:
        break;
    }
    return u"The operation couldn't be completed."_s;
}

std::optional<QString> MetadataWriteError::recoverySuggestion() const
{
    if (m_kind == Kind::exiftoolError)
        return m_message;
    return std::nullopt;
}
