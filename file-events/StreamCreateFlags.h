#pragma once

#include "OptionSet.h"

// Options given when a stream is made. The values are those of the classic
// file-system event service. Over inotify only `watchRoot` changes anything
// (the stream then reports its watched folder being removed or moved);
// every stream reports single files and hands paths over as text whatever
// the other bits say.
class StreamCreateFlags : public OptionSet<StreamCreateFlags> {
public:
    using OptionSet::OptionSet;

    static const StreamCreateFlags useCFTypes;
    static const StreamCreateFlags noDefer;
    static const StreamCreateFlags watchRoot;
    static const StreamCreateFlags ignoreSelf;
    static const StreamCreateFlags fileEvents;
    static const StreamCreateFlags markSelf;
    static const StreamCreateFlags standard;
};

inline constexpr StreamCreateFlags StreamCreateFlags::useCFTypes{0x1};
inline constexpr StreamCreateFlags StreamCreateFlags::noDefer{0x2};
inline constexpr StreamCreateFlags StreamCreateFlags::watchRoot{0x4};
inline constexpr StreamCreateFlags StreamCreateFlags::ignoreSelf{0x8};
inline constexpr StreamCreateFlags StreamCreateFlags::fileEvents{0x10};
inline constexpr StreamCreateFlags StreamCreateFlags::markSelf{0x20};
inline constexpr StreamCreateFlags StreamCreateFlags::standard{0x11};
