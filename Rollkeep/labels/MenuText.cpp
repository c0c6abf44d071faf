/*
 * Doubles each ampersand, so "A&&B" comes back as "A&&&&B".
 */
#include "MenuText.h"

using namespace Qt::StringLiterals;

QString menuText(QString text)
{
    return text.replace(u'&', u"&&"_s);
}
