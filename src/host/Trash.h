#pragma once
// The desktop's trash: a file moved there shows in the file manager's trash
// and can be restored from it. On a POSIX desktop that is the
// freedesktop.org trash, where a record of where each file came from lies
// beside it; on Windows, the Recycle Bin.
//
// The record is made first and the file moved after, each step checked, so
// a file is either where it was or in the trash with a whole record; never
// in the trash without one, where no desktop could give it back.

#include "host/HostPath.h"
#include "host/HostResult.h"

#include <cstddef>
#include <memory>

namespace trash {

// Files sent to the trash together: every record is made and flushed to
// disk before the first file moves, at the cost of one flush for them all.
class TTrashBatch {
public:
    TTrashBatch();
    ~TTrashBatch();   // takes back the records of files that did not move
    TTrashBatch(const TTrashBatch&) = delete;
    TTrashBatch& operator=(const TTrashBatch&) = delete;

    // Finds the trash for a file or folder and makes its record; the file
    // stays where it is. Gives the entry's number.
    hostfile::TResult<std::size_t> Prepare(const hostfile::THostPath& path);

    // Makes the records made so far durable.
    hostfile::TStatus FlushRecords();

    // Moves a prepared file into the trash. On failure it is where it was
    // and its record is gone.
    hostfile::TStatus Move(std::size_t entry);

    // Makes the moves durable: the folders they left and the trash.
    hostfile::TStatus FlushMoves();

    struct TEntries;   // what the host keeps of each entry

private:
    std::unique_ptr<TEntries> entries_;
};

} // namespace trash
