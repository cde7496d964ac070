#include "migration/CopyUndo.h"

#include "platform/HostFile.h"
#include "platform/SysUtils.h"
#include "platform/WinPath.h"

TCopyUndo::TCopyUndo(const std::vector<TCopyPair>& pairs)
{
    for (const TCopyPair& pair : pairs)
        if (PathStatus(pair.target).kind == TPathKind::Missing)
            fresh_.push_back(pair);
}

std::vector<AnsiString> TCopyUndo::TakeBack() const
{
    std::vector<AnsiString> stayed;
    for (const TCopyPair& pair : fresh_) {
        const TPathStatus target = PathStatus(pair.target);
        if (target.kind == TPathKind::Missing)
            continue;   // not copied: the run stopped before it
        // Something that is not plainly this run's copy is not ours to
        // remove; the user hears that it stayed.
        const auto host = winpath::ToHostPath(pair.target);
        if (!IsWholeCopy(PathStatus(pair.origin), target) || !host || !hostfile::Remove(*host))
            stayed.push_back(pair.target);
    }
    return stayed;
}
