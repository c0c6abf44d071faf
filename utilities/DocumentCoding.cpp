/*
 * Words a coding failure as one sentence naming the source and the reason.
 */
#include "DocumentCoding.h"

CodingError::CodingError(QString source, QString reason) : m_source(std::move(source)), m_reason(std::move(reason)) { }

QString CodingError::description() const
{
    return QStringLiteral("\u201C%1\u201D could not be read or written as a document: %2").arg(m_source, m_reason);
}
