/*
 * Turns a set of event flags into readable text by testing it against a fixed table of flags and
 * names and joining the names that match.
 */
#include "StreamEventFlag.h"

#include <QStringList>

#include <array>
#include <utility>

// The table is built on the first call and reused afterwards. Its row order alone decides the
// order of the names in the text.
QString StreamEventFlag::debugDescription() const
{
    // Declaration order, which is not the order of the values.
    static const std::array<std::pair<StreamEventFlag, const char16_t*>, 23> names{{
        {mustScanSubDirs, u"MustScanSubDirs"},
        {userDropped, u"UserDropped"},
        {kernelDropped, u"KernelDropped"},
        {eventIdsWrapped, u"EventIdsWrapped"},
        {historyDone, u"HistoryDone"},
        {rootChanged, u"RootChanged"},
        {mount, u"Mount"},
        {unmount, u"Unmount"},
        {itemChangeOwner, u"ItemChangeOwner"},
        {itemCreated, u"ItemCreated"},
        {itemFinderInfoMod, u"ItemFinderInfoMod"},
        {itemInodeMetaMod, u"ItemInodeMetaMod"},
        {itemIsDir, u"ItemIsDir"},
        {itemIsFile, u"ItemIsFile"},
        {itemIsHardlink, u"ItemIsHardlink"},
        {itemIsLastHardlink, u"ItemIsLastHardlink"},
        {itemIsSymlink, u"ItemIsSymlink"},
        {itemModified, u"ItemModified"},
        {itemRemoved, u"ItemRemoved"},
        {itemRenamed, u"ItemRenamed"},
        {itemXattrMod, u"ItemXattrMod"},
        {ownEvent, u"OwnEvent"},
        {itemCloned, u"ItemCloned"},
    }};
    // 0x4100 gives "ItemChangeOwner|ItemCreated", the larger value first because its row comes
    // first. An empty set leaves the list empty and gives an empty string.
    QStringList present;
    for (const auto& [flag, name] : names) {
        if (contains(flag))
            present.append(QString::fromUtf16(name));
    }
    return present.join(u'|');
}
