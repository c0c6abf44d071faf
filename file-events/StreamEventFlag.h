#pragma once

#include "OptionSet.h"

#include <QString>

// The per-event flags of a file-system event: which kind of change happened
// to which kind of item. The values are those of the classic file-system
// event service, so stored or logged values read the same everywhere; the
// inotify layer sets only the members it can observe, the others stay defined
// and unused.
class StreamEventFlag : public OptionSet<StreamEventFlag> {
public:
    using OptionSet::OptionSet;
    // Takes the value the pointer points to.
    explicit StreamEventFlag(const std::uint32_t* raw) : OptionSet(*raw) { }

    static const StreamEventFlag mustScanSubDirs;
    static const StreamEventFlag userDropped;
    static const StreamEventFlag kernelDropped;
    static const StreamEventFlag eventIdsWrapped;
    static const StreamEventFlag historyDone;
    static const StreamEventFlag rootChanged;
    static const StreamEventFlag mount;
    static const StreamEventFlag unmount;
    static const StreamEventFlag itemChangeOwner;
    static const StreamEventFlag itemCreated;
    static const StreamEventFlag itemFinderInfoMod;
    static const StreamEventFlag itemInodeMetaMod;
    static const StreamEventFlag itemIsDir;
    static const StreamEventFlag itemIsFile;
    static const StreamEventFlag itemIsHardlink;
    static const StreamEventFlag itemIsLastHardlink;
    static const StreamEventFlag itemIsSymlink;
    static const StreamEventFlag itemModified;
    static const StreamEventFlag itemRemoved;
    static const StreamEventFlag itemRenamed;
    static const StreamEventFlag itemXattrMod;
    static const StreamEventFlag ownEvent;
    static const StreamEventFlag itemCloned;

    // The names of the members in the set, in declaration order, joined by
    // "|"; bits that no member names are left out.
    QString debugDescription() const;
};

inline constexpr StreamEventFlag StreamEventFlag::mustScanSubDirs{0x1};
inline constexpr StreamEventFlag StreamEventFlag::userDropped{0x2};
inline constexpr StreamEventFlag StreamEventFlag::kernelDropped{0x4};
inline constexpr StreamEventFlag StreamEventFlag::eventIdsWrapped{0x8};
inline constexpr StreamEventFlag StreamEventFlag::historyDone{0x10};
inline constexpr StreamEventFlag StreamEventFlag::rootChanged{0x20};
inline constexpr StreamEventFlag StreamEventFlag::mount{0x40};
inline constexpr StreamEventFlag StreamEventFlag::unmount{0x80};
inline constexpr StreamEventFlag StreamEventFlag::itemChangeOwner{0x4000};
inline constexpr StreamEventFlag StreamEventFlag::itemCreated{0x100};
inline constexpr StreamEventFlag StreamEventFlag::itemFinderInfoMod{0x2000};
inline constexpr StreamEventFlag StreamEventFlag::itemInodeMetaMod{0x400};
inline constexpr StreamEventFlag StreamEventFlag::itemIsDir{0x20000};
inline constexpr StreamEventFlag StreamEventFlag::itemIsFile{0x10000};
inline constexpr StreamEventFlag StreamEventFlag::itemIsHardlink{0x100000};
inline constexpr StreamEventFlag StreamEventFlag::itemIsLastHardlink{0x200000};
inline constexpr StreamEventFlag StreamEventFlag::itemIsSymlink{0x40000};
inline constexpr StreamEventFlag StreamEventFlag::itemModified{0x1000};
inline constexpr StreamEventFlag StreamEventFlag::itemRemoved{0x200};
inline constexpr StreamEventFlag StreamEventFlag::itemRenamed{0x800};
inline constexpr StreamEventFlag StreamEventFlag::itemXattrMod{0x8000};
inline constexpr StreamEventFlag StreamEventFlag::ownEvent{0x80000};
inline constexpr StreamEventFlag StreamEventFlag::itemCloned{0x400000};
