#pragma once

#include "DecodeLimit.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <time.h>
#include <unistd.h>

// What the three fuzzers share: the input as a file (the checks read a
// path), the most heap a decoder holds at once while it reads the input,
// and the property's failure, which libFuzzer keeps as a crash. Each
// fuzzer's program counts the heap from its start (FuzzSupport.cpp).
namespace FuzzSupport {

// The most processor time a check may take over an input of a fuzzer's few
// KB, sanitizers included; a slower one is a finding. Processor time, not
// wall time: a loaded machine must not make findings.
constexpr std::chrono::milliseconds slowestCheck{250};
// A decoder's own state beside the picture it decodes to: tables, a few rows.
constexpr std::uint64_t decoderState = 16ULL * 1024 * 1024;

inline QString writtenInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = QStringLiteral("/dev/shm/rollkeep-fuzz-%1").arg(::getpid());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "cannot write the input to %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

[[noreturn]] inline void fail(const QString& what)
{
    std::fprintf(stderr, "PROPERTY BROKEN: %s\n", qPrintable(what));
    std::abort();
}

// The heap the process holds, counted from `start()`: its highest point.
// Blocks freed that were allocated before the start are not counted back.
class HeapPeak {
public:
    static void install() { __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree); }
    static void start()
    {
        s_live = 0;
        s_peak = 0;
        s_measuring = true;
    }
    static std::uint64_t stop()
    {
        s_measuring = false;
        return s_peak;
    }

private:
    static void onMalloc(const volatile void*, std::size_t size)
    {
        if (!s_measuring)
            return;
        s_live += size;
        s_peak = std::max(s_peak, s_live);
    }
    static void onFree(const volatile void* block)
    {
        if (s_measuring && block)
            s_live -= std::min<std::uint64_t>(s_live, __sanitizer_get_allocated_size(const_cast<const void*>(block)));
    }
    static inline bool s_measuring = false;
    static inline std::uint64_t s_live = 0;
    static inline std::uint64_t s_peak = 0;
};

inline std::chrono::nanoseconds threadProcessorTime()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Runs `check` over the input, failing when it is slow.
template <typename Check>
auto timed(const char* name, Check&& check)
{
    const auto started = threadProcessorTime();
    auto verdict = check();
    const auto took = threadProcessorTime() - started;
    if (took > slowestCheck)
        fail(QStringLiteral("the %1 check took %2 ms")
                 .arg(QString::fromLatin1(name))
                 .arg(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    return verdict;
}

// What a check that passed a picture of `pixels` from `fileSize` bytes
// allows: no more work than DecodeLimit.h's bound.
inline void expectWorkWithinBound(std::uint64_t pixels, std::uint64_t fileSize, const QString& claim)
{
    if (claimsTooMuchWork(pixels, fileSize))
        fail(QStringLiteral("the check passed %1 from %2 bytes").arg(claim).arg(fileSize));
}

// Runs `decode` with the heap counted, failing when it held more than one
// decode may take and its own state.
template <typename Decode>
auto withinHeapBound(const char* decoder, Decode&& decode)
{
    HeapPeak::start();
    auto result = decode();
    const std::uint64_t peak = HeapPeak::stop();
    if (peak > std::uint64_t(decodeMemoryLimit) + decoderState)
        fail(QStringLiteral("%1 held %2 MB at once after the check passed the file")
                 .arg(QString::fromLatin1(decoder)).arg(peak / (1024 * 1024)));
    return result;
}

} // namespace FuzzSupport
