#pragma once
// The shell operation's words: its Windows spellings (the operation codes,
// the flag word, the description of an operation), its joined lists of
// paths and the reasons its error boxes give.

#include "platform/AnsiString.h"
#include "platform/Dialogs.h"

#include <cstdint>
#include <vector>

namespace winapi {

// Operation codes.
constexpr std::uint32_t FO_COPY = 2;
constexpr std::uint32_t FO_DELETE = 3;

// The flag word.
using FILEOP_FLAGS = std::uint16_t;
constexpr FILEOP_FLAGS FOF_MULTIDESTFILES = 0x0001;     // entry k of From goes to entry k of To
constexpr FILEOP_FLAGS FOF_CONFIRMMOUSE = 0x0002;       // accepted, no effect
constexpr FILEOP_FLAGS FOF_SILENT = 0x0004;             // no progress display
constexpr FILEOP_FLAGS FOF_RENAMEONCOLLISION = 0x0008;  // "a (2).prj" instead of replacing
constexpr FILEOP_FLAGS FOF_NOCONFIRMATION = 0x0010;     // replace without asking
constexpr FILEOP_FLAGS FOF_WANTMAPPINGHANDLE = 0x0020;  // accepted, no name mappings are made
constexpr FILEOP_FLAGS FOF_ALLOWUNDO = 0x0040;          // a delete goes to the trash
constexpr FILEOP_FLAGS FOF_FILESONLY = 0x0080;          // folders among the sources are skipped
constexpr FILEOP_FLAGS FOF_SIMPLEPROGRESS = 0x0100;     // progress with the title, no file names
constexpr FILEOP_FLAGS FOF_NOCONFIRMMKDIR = 0x0200;     // create missing target folders without asking
constexpr FILEOP_FLAGS FOF_NOERRORUI = 0x0400;          // no error boxes

// The operation's description, in its ANSI form.
struct SHFILEOPSTRUCTA {
    HWND hwnd = nullptr;                       // owner of every window shown
    std::uint32_t wFunc = 0;                   // FO_COPY or FO_DELETE
    const char* pFrom = nullptr;               // joined list
    const char* pTo = nullptr;                 // joined list; unused by a delete
    FILEOP_FLAGS fFlags = 0;
    std::int32_t fAnyOperationsAborted = 0;    // set when any part was not done
    void* hNameMappings = nullptr;             // always left empty
    const char* lpszProgressTitle = nullptr;   // used with FOF_SIMPLEPROGRESS
};

} // namespace winapi

using namespace winapi;

// The reason that the operation's error boxes give for a host error number
// (hostfile::TError's code): one sentence, ending in "。".
AnsiString FileErrorReason(int error);

// The entries of a list in the joined form; a null pointer is an empty list.
std::vector<AnsiString> SplitJoinedFileList(const char* joined);
