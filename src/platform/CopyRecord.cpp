#include "platform/CopyRecord.h"

namespace shellop {

namespace {

TScopedCopyRecord*& Installed()
{
    static TScopedCopyRecord* record = nullptr;
    return record;
}

} // namespace

TScopedCopyRecord::TScopedCopyRecord() : installed_(Installed(), this) {}

void TScopedCopyRecord::Note(const hostfile::TFileSnapshot& source)
{
    noted_.push_back(source);
    const auto [it, added] = copied_.try_emplace({source.device, source.inode}, TCopied {source});
    if (!added && !(it->second.read == source))
        it->second.readTwiceDifferently = true;
}

std::optional<AnsiString> TScopedCopyRecord::ReasonToKeep(const std::string& hostPath) const
{
    const auto now = hostfile::SnapshotAt(hostPath);
    if (!now)
        return std::nullopt;   // gone or unreadable: the delete itself says so
    const auto it = copied_.find({now->device, now->inode});
    if (it == copied_.end())
        return Ansi("コピーしたファイルではない(コピーの後に置き換えられた)ため、元の場所に残します。");
    if (it->second.readTwiceDifferently || !(it->second.read == *now))
        return Ansi("コピーした後に変更されたため、元の場所に残します。");
    return std::nullopt;
}

void NoteCopied(const hostfile::TFileSnapshot& source)
{
    if (TScopedCopyRecord* record = Installed())
        record->Note(source);
}

std::optional<AnsiString> ReasonToKeep(const std::string& hostPath)
{
    if (const TScopedCopyRecord* record = Installed())
        return record->ReasonToKeep(hostPath);
    return std::nullopt;
}

} // namespace shellop
