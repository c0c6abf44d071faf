/*
 * Swaps the file descriptor itself, so output that bypasses stdio is caught too.
 */
#include "CapturedStandardOutput.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

CapturedStandardOutput::CapturedStandardOutput()
{
    // Text buffered earlier would otherwise end up in the file.
    std::fflush(stdout);
    if (!m_file.open())
        return;
    m_saved = ::dup(STDOUT_FILENO);
    ::dup2(m_file.handle(), STDOUT_FILENO);
}

CapturedStandardOutput::~CapturedStandardOutput()
{
    restore();
}

QByteArray CapturedStandardOutput::text()
{
    restore();
    QFile file(m_file.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList CapturedStandardOutput::lines()
{
    return QString::fromUtf8(text()).split(u'\n', Qt::SkipEmptyParts);
}

void CapturedStandardOutput::restore()
{
    if (m_saved < 0)
        return;
    // Must precede dup2, or text still buffered would miss the file.
    std::fflush(stdout);
    ::dup2(m_saved, STDOUT_FILENO);
    ::close(m_saved);
    // Makes a second call, as from the destructor after text(), do nothing.
    m_saved = -1;
}
