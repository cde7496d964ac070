#pragma once
// What a migration's copies read, kept until its originals go. An original
// that changed after its copy (edited, replaced by another file, its
// attributes set) holds something no copy has: sending it to the trash
// would leave the user with an older version than the one they had.

#include "platform/AnsiString.h"
#include "platform/HostFile.h"
#include "platform/Scoped.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace shellop {

// While one lives, the shell's copy notes each file it takes as it read it,
// and the shell's delete removes a file only while it is still exactly that
// file, unchanged since its copy; a file that no copy took stays too. When
// none lives, a delete goes ahead as it always did.
class TScopedCopyRecord {
public:
    TScopedCopyRecord();
    TScopedCopyRecord(const TScopedCopyRecord&) = delete;
    TScopedCopyRecord& operator=(const TScopedCopyRecord&) = delete;

    void Note(const hostfile::TFileSnapshot& source);
    std::optional<AnsiString> ReasonToKeep(const std::string& hostPath) const;
    // Every note so far, in order: what another process's record takes to
    // judge these files the same way.
    const std::vector<hostfile::TFileSnapshot>& Noted() const { return noted_; }

private:
    struct TCopied {
        hostfile::TFileSnapshot read;
        bool readTwiceDifferently = false;   // two copies took two versions of it
    };
    std::map<std::pair<std::uint64_t, std::uint64_t>, TCopied> copied_;   // by device and inode
    std::vector<hostfile::TFileSnapshot> noted_;
    TScopedOverride<TScopedCopyRecord*> installed_;
};

// For the shell operation: a file one of its copies has taken, as read.
void NoteCopied(const hostfile::TFileSnapshot& source);

// Why the file at hostPath must not be deleted, as the delete's error box
// words it; nothing when it may go (or when no record is kept).
std::optional<AnsiString> ReasonToKeep(const std::string& hostPath);

} // namespace shellop
