#include "QuitBound.h"

#include "AppLog.h"

#include <cstdlib>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace QuitBound {

void arm(const char* occasion)
{
    static std::once_flag armed;
    std::call_once(armed, [occasion] {
        qCInfo(lcRollkeepApp, "Rollkeep ends within %lld s of %s", static_cast<long long>(limit.count()), occasion);
        std::thread([occasion] {
            std::this_thread::sleep_for(limit);
            qCCritical(lcRollkeepApp, "Rollkeep did not end within %lld s of %s; ending it now, with what the "
                                      "catalogue committed",
                       static_cast<long long>(limit.count()), occasion);
            // Nothing of the program runs any more: no destructor waits on
            // what held it up.
            ::_exit(EXIT_FAILURE);
        }).detach();
    });
}

} // namespace QuitBound
