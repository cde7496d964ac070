#pragma once
// The desktop's trash (the freedesktop.org trash): a file moved there shows
// in the file manager's trash and can be restored from it, because beside
// it lies a record, info/<name>.trashinfo, of where it came from.
//
// The record is written first and the file moved after, each step checked,
// so a file is either where it was or in the trash with a whole record;
// never in the trash without one, where no desktop could give it back.

#include "platform/HostResult.h"

#include <cstddef>
#include <string>
#include <vector>

namespace trash {

// Files sent to the trash together: every record is written and flushed to
// disk before the first file moves, at the cost of one flush for them all.
class TTrashBatch {
public:
    TTrashBatch() = default;
    ~TTrashBatch();   // takes back the records of files that did not move
    TTrashBatch(const TTrashBatch&) = delete;
    TTrashBatch& operator=(const TTrashBatch&) = delete;

    // Finds the trash for a file or folder (a host path) and writes its
    // record; the file stays where it is. Gives the entry's number.
    hostfile::TResult<std::size_t> Prepare(const std::string& hostPath);

    // Makes the records written so far durable.
    hostfile::TStatus FlushRecords();

    // Moves a prepared file into the trash. On failure it is where it was
    // and its record is gone.
    hostfile::TStatus Move(std::size_t entry);

    // Makes the moves durable: the folders they left and the trash.
    hostfile::TStatus FlushMoves();

private:
    struct TEntry {
        std::string original;
        std::string record;      // info/<name>.trashinfo
        std::string place;       // files/<name>
        enum { Prepared, Moved, Dropped } state = Prepared;
    };
    std::vector<TEntry> entries_;
};

} // namespace trash
