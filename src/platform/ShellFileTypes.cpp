/*
 * Splits joined path lists and turns error numbers into the sentences that end an error box.
 */
#include "platform/ShellFileTypes.h"

#include "host/HostResult.h"

#include <cerrno>
#include <cstring>
#include <string>

std::vector<AnsiString> SplitJoinedFileList(const char* joined)
{
    std::vector<AnsiString> entries;
    if (!joined)
        return entries;
    // An empty entry ends the list: "a\0b\0\0" gives "a" and "b", while text with only one closing
    // NUL would be read past its end.
    while (*joined) {
        const std::size_t length = std::strlen(joined);
        entries.emplace_back(joined, length);
        joined += length + 1;
    }
    return entries;
}

AnsiString FileErrorReason(int error)
{
    switch (error) {
    case ENOSPC:
        return Ansi("ディスクの空き領域が足りません。");
    case hostfile::kQuotaExceeded:
        return Ansi("ディスクの使用量の上限を超えました。");
    case EFBIG:
        return Ansi("ファイルが大きすぎます。");
    case EACCES:
    case EPERM:
        return Ansi("アクセスが拒否されました。");
    case EROFS:
        return Ansi("読み取り専用のファイル システムです。");
    case ENAMETOOLONG:
        return Ansi("名前が長すぎます。");
    case ENOENT:
        return Ansi("ファイルまたはフォルダが見つかりません。");
    case EIO:
        return Ansi("入出力エラーが発生しました。");
    case EISDIR:
        return Ansi("同じ名前のフォルダがあります。");
    case EINVAL:
        return Ansi("通常のファイルではありません。");
    case ENOTDIR:
        return Ansi("パスの途中にフォルダではなくファイルがあります。");
    case hostfile::kCopyMismatch:
        return Ansi("コピーした内容がコピー元と一致しません。");
    default:
        // Any number without its own sentence is shown as digits, so the box still identifies the
        // error.
        return Ansi("エラーが発生しました (エラー番号 " + std::to_string(error) + ")。");
    }
}
