/*
 * Takes every U+0020 space out of a text; tabs and other white space stay.
 */
#include "FilenameComponent.h"

namespace FilenameComponent {

QString withoutSpaces(QString text)
{
    text.remove(u' ');
    return text;
}

} // namespace FilenameComponent
