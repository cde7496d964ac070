#pragma once
// The one place where a Windows path becomes a host path, resolved the way
// Wine resolves it: the drive's root (WinPath.h), then each component, as
// spelled when it exists, else the first name of its folder that matches it
// without regard to ASCII letter case, as Windows compares names, else as
// spelled (a file still to be made).
//
// A resolver keeps what it learns of folders for its lifetime: which folder
// a Windows folder text names and what names each holds. One serves one
// operation (a plan, its check, a copy, a delete): a name that stands as
// spelled costs one look, and the names of a folder are read once, when one
// of its names is first not there as spelled, so that thousands of files
// still to be made in one folder cost one look at it. A change that another
// program makes meanwhile to a folder it has read is not seen, and the
// operation tells it of its own (Added).

#include "host/HostPath.h"
#include "platform/AnsiString.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace winpath {

using hostfile::THostPath;

// A host name (UTF-8) in the form in which Windows compares names: ASCII
// letters folded to lower case. UTF-8's bytes beyond ASCII are never the
// letters A to Z, so folding byte by byte is safe.
std::string FoldName(std::string hostName);

// A folder's names as Windows matches them: a name is found as spelled,
// or else as the first name, in byte order, that matches it without regard
// to ASCII letter case (FoldName).
class TNameIndex {
public:
    // Reads a folder's names; false when it cannot be read.
    bool Read(const THostPath& folder);
    // False when the index held the name already.
    bool Add(const std::string& name);
    std::optional<std::string> Find(const std::string& name) const;

private:
    std::unordered_set<std::string> names_;
    std::unordered_map<std::string, std::string> byFold_;   // the smallest name of each folded form
};

// A Windows path on the host, and whether its folder held its name when
// the resolver looked (a name not held there need not be looked for).
struct TResolved {
    THostPath host;
    bool listed = true;
};

class TPathResolver {
public:
    // The host path that a Windows path names, or nothing when it names
    // nothing (no such drive, a UNC path, bytes that are not Shift-JIS, a NUL
    // byte). The result may name a file still to be made.
    std::optional<THostPath> HostPath(const AnsiString& windowsPath);
    std::optional<TResolved> Resolve(const AnsiString& windowsPath);

    // A key that two Windows paths share when they name the same place,
    // whether a file is there yet or not: the folder as the file system
    // resolves it (links too) and the name without regard to ASCII letter
    // case. A path that names nothing has a key of its own spelling.
    std::string PlaceKey(const AnsiString& windowsPath);

    // A file or folder that the operation has just made, with any folders
    // above it that it made.
    void Added(const THostPath& made);

    // The whole path resolved component by component, as a path that no
    // earlier resolution has helped: one look at the disk for a path that
    // exists as spelled.
    std::optional<THostPath> Whole(const AnsiString& windowsPath);

private:
    struct TFolder {
        std::optional<THostPath> host;
        bool exists = false;
        std::optional<std::string> place;   // the folder as the file system resolves it
    };

    TFolder& FolderOf(const AnsiString& folderText);
    // The entry of folder that matches name without regard to ASCII case.
    std::optional<std::string> FindIgnoringCase(const THostPath& folder, const std::string& name);
    TNameIndex& Names(const THostPath& folder);

    std::unordered_map<AnsiString, TFolder> folders_;       // by folder text, delimiter included
    std::unordered_map<THostPath, TNameIndex> names_;       // by host folder, read once
};

// A Windows path resolved on its own, as the file system stands now (or as
// it stood when the path was first resolved, while TScopedResolutions lives).
std::optional<THostPath> HostPathOf(const AnsiString& windowsPath);

// While one lives on this thread, a Windows path with a drive resolves
// once: a whole path resolved again (HostPathOf, and a resolver's whole
// paths and folders) gives what it gave the first time. For a run that
// holds its target folder and looks at the same few thousand paths a few
// times each (plan, check, copy, registration, trash). What a path
// resolves to changes only when the drives change, or when an entry that
// matches a part of it without regard to case comes, goes or is renamed;
// the run makes each file and folder it writes as its path resolves.
// Scopes inside one share the outer one's resolutions.
class TScopedResolutions {
public:
    TScopedResolutions();
    ~TScopedResolutions();
    TScopedResolutions(const TScopedResolutions&) = delete;
    TScopedResolutions& operator=(const TScopedResolutions&) = delete;

private:
    std::unordered_map<AnsiString, std::optional<THostPath>> resolved_;
    bool installed_ = false;
};

} // namespace winpath
