/*
 * Remembers the identity of each copied file and later compares it with the file's current one to
 * decide whether a delete may go ahead. The free functions reach the record through one installed
 * pointer and do nothing without it.
 */
#include "platform/CopyRecord.h"

namespace shellop {

namespace {

TScopedCopyRecord*& Installed()
{
    static TScopedCopyRecord* record = nullptr;
    return record;
}

} // namespace

// installed_ is declared last, so the map and vector exist before the record can be reached
// through the pointer.
TScopedCopyRecord::TScopedCopyRecord() : installed_(Installed(), this) {}

void TScopedCopyRecord::Note(const hostfile::TFileIdentity& source)
{
    noted_.push_back(source);
    // try_emplace keeps the first read; a later, different one only sets the flag, after which no
    // state of the file passes ReasonToKeep.
    const auto [it, added] = copied_.try_emplace(source, TCopied {source});
    if (!added && !(it->second.read == source))
        it->second.readTwiceDifferently = true;
}

std::optional<AnsiString> TScopedCopyRecord::ReasonToKeep(const hostfile::THostPath& path) const
{
    const auto status = hostfile::StatusOf(path);
    if (!status)
        return std::nullopt;   // gone or unreadable: the delete itself says so
    const hostfile::TFileIdentity& now = status->identity;
    const auto it = copied_.find(now);
    if (it == copied_.end())
        return Ansi("コピーしたファイルではない(コピーの後に置き換えられた)ため、元の場所に残します。");
    if (it->second.readTwiceDifferently || !(it->second.read == now))
        return Ansi("コピーした後に変更されたため、元の場所に残します。");
    return std::nullopt;
}

void NoteCopied(const hostfile::TFileIdentity& source)
{
    if (TScopedCopyRecord* record = Installed())
        record->Note(source);
}

std::optional<AnsiString> ReasonToKeep(const hostfile::THostPath& path)
{
    if (const TScopedCopyRecord* record = Installed())
        return record->ReasonToKeep(path);
    return std::nullopt;
}

} // namespace shellop
