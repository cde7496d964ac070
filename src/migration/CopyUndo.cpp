#include "migration/CopyUndo.h"

#include "host/HostFile.h"
#include "platform/PathResolver.h"
#include "platform/SysUtils.h"

TCopyUndo::TCopyUndo(const std::vector<TCopyPair>& pairs)
{
    winpath::TPathResolver resolver;
    for (const TCopyPair& pair : pairs)
        if (PathStatus(pair.target, resolver).kind == TPathKind::Missing)
            fresh_.push_back(pair);
}

std::vector<AnsiString> TCopyUndo::TakeBack() const
{
    std::vector<AnsiString> stayed;
    winpath::TPathResolver resolver;
    for (const TCopyPair& pair : fresh_) {
        const TPathStatus target = PathStatus(pair.target, resolver);
        if (target.kind == TPathKind::Missing)
            continue;   // not copied: the run stopped before it
        // Something that is not plainly this run's copy is not ours to
        // remove; the user hears that it stayed.
        const auto host = resolver.HostPath(pair.target);
        if (!IsWholeCopy(PathStatus(pair.origin, resolver), target) || !host || !hostfile::Remove(*host))
            stayed.push_back(pair.target);
    }
    return stayed;
}
