#pragma once
// What a migration's copies read, kept until its originals go. An original
// that changed after its copy (edited, replaced by another file, its
// attributes set) holds something no copy has: sending it to the trash
// would leave the user with an older version than the one they had.

#include "host/HostPath.h"
#include "host/HostStatus.h"
#include "host/Scoped.h"
#include "platform/AnsiString.h"

#include <map>
#include <optional>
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

    void Note(const hostfile::TFileIdentity& source);
    std::optional<AnsiString> ReasonToKeep(const hostfile::THostPath& path) const;
    // Every note so far, in order: what another process's record takes to
    // judge these files the same way.
    const std::vector<hostfile::TFileIdentity>& Noted() const { return noted_; }

private:
    struct TCopied {
        hostfile::TFileIdentity read;
        bool readTwiceDifferently = false;   // two copies took two versions of it
    };
    std::map<hostfile::TFileIdentity, TCopied, hostfile::TFileIdentity::TByFile> copied_;
    std::vector<hostfile::TFileIdentity> noted_;
    TScopedOverride<TScopedCopyRecord*> installed_;
};

// For the shell operation: a file one of its copies has taken, as read.
void NoteCopied(const hostfile::TFileIdentity& source);

// Why the file at path must not be deleted, as the delete's error box
// words it; nothing when it may go (or when no record is kept).
std::optional<AnsiString> ReasonToKeep(const hostfile::THostPath& path);

} // namespace shellop
