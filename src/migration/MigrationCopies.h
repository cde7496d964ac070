#pragma once
// The copies a migration makes, worked out and checked before anything is
// written: every project file and sibling file that exists, paired with its
// target, each file once, and no two files bound for one target.

#include "migration/MigrationPlan.h"
#include "platform/AnsiString.h"
#include "platform/SysUtils.h"

#include <cstddef>
#include <optional>
#include <vector>

// The sibling files of a project, in the order in which they are planned.
inline const std::vector<AnsiString> kSiblingExtensions = {".upd", ".log", ".tbl", ".tat"};

// The migration log's name in the target folder.
inline constexpr const char* MigrationLogFileName = "tarvex.txt";

struct TCopyPair {
    AnsiString origin;
    AnsiString target;
    std::size_t row = 0;   // the index of the row it belongs to
};

// Why a migration cannot go ahead, found before anything is copied.
struct TPlanRefusal {
    enum class TKind {
        SharedTarget,   // two different files would become one target file
        RunFileName,    // a target would be the run's own list or log
        NotAFile,       // a target (or the list or log) exists as a folder or the like
    };
    TKind kind;
    std::vector<AnsiString> origins;   // the origin files concerned
    AnsiString target;

    AnsiString Message() const;
    AnsiString Caption() const;
};

struct TMigrationCopies {
    // The rows to copy and register, in their order; a row whose project
    // file is the same file as an earlier row's is left out: it is that
    // project under another spelling.
    MigrationPlan rows;
    // The files that exist, row by row, each its project file first and then
    // its siblings; a file that an earlier pair already takes to the same
    // target is not planned again. The siblings of a row left out go with
    // the row kept, under their own names.
    std::vector<TCopyPair> pairs;
    // Set when the migration must not go ahead; rows and pairs then say
    // nothing.
    std::optional<TPlanRefusal> refusal;
};

// Works out the copies of the rows into targetFolder (edtTarget's text).
// Reads only.
TMigrationCopies PlanMigrationCopies(const MigrationPlan& rows, const AnsiString& targetFolder);

// A pair whose target is already there, so that copying would replace it.
struct TExistingTarget {
    TCopyPair pair;
    bool sameFile = false;   // it is the pair's own origin: the copy would be onto itself
};

// The pairs of a plan whose targets exist now, in pair order. Reads only.
std::vector<TExistingTarget> ExistingTargets(const std::vector<TCopyPair>& pairs);

// Whether target is a whole copy of origin as a copy leaves it: another
// file of the origin's size and modification time, the time as closely as
// the target's file system keeps times (FAT: two seconds).
bool IsWholeCopy(const TPathStatus& origin, const TPathStatus& target);

// The target folder's project list and log.
AnsiString TargetListFile(const AnsiString& targetFolder);
AnsiString TargetLogFile(const AnsiString& targetFolder);
