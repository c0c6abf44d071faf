/*
 * Stops the import by throwing at its next check once the cancel flag is set.
 */
#include "ModelImportProgress.h"

using namespace Qt::StringLiterals;

QString ModelImportProgress::Cancelled::description() const
{
    return u"The import was cancelled; the catalogue is as it was."_s;
}

void ModelImportProgress::advance()
{
    // Checked first, so a cancelled record stays uncounted.
    checkCancelled();
    m_completed.fetch_add(1);
}

void ModelImportProgress::checkCancelled() const
{
    if (m_cancelled.load())
        throw Cancelled();
}
