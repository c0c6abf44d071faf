#pragma once

#include <QHash>
#include <QSet>

#include <chrono>
#include <cstdint>
#include <optional>

// A file as the kernel knows it, whatever names it has (or none).
struct FileKey {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    friend bool operator==(const FileKey&, const FileKey&) = default;
    friend size_t qHash(const FileKey& key, size_t seed = 0) { return qHashMulti(seed, key.device, key.inode); }
};

// Which files some process holds open for writing, as /proc tells: each
// descriptor in /proc/<pid>/fd that leads to one of the files asked about,
// opened write-only or read-write by the flags in /proc/<pid>/fdinfo.
//
// An ordinary user sees the descriptors of their own processes only; another
// user's program writing into the user's folders goes unseen. That is the
// usual case on a desktop (the user's own scanner software, copies and
// editors), and the folder events and the settle time still cover the rest.
//
// The look costs one stat per descriptor of every visible process (a few
// milliseconds on a desktop); it reads fdinfo only for descriptors of the
// files asked about. Its work is bounded: it gives up, answering nothing,
// past `descriptorLimit` descriptors, or past `timeLimit` when the machine is
// so busy that even that takes long; an unknown answer is safer than a
// stalled caller, and the caller takes the file for one being written.
class FilesOpenForWriting {
public:
    static constexpr int descriptorLimit = 500000;
    static constexpr std::chrono::milliseconds timeLimit{10000};

    // Of `files`, those some visible process holds open for writing; nothing
    // when /proc could not be read or the look took too long.
    static std::optional<QSet<FileKey>> among(const QSet<FileKey>& files);
};
