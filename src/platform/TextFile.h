#pragma once
// Saving a list of text lines, as a string list saves itself: every line
// followed by CR LF, the bytes as they are, no byte-order mark.

#include "host/HostResult.h"
#include "platform/AnsiString.h"

#include <string_view>
#include <vector>

// Creates or replaces the file (a Windows path) as a whole: a reader sees
// the old content or the new, never a part. Raises EFCreateError
// ("ファイル "%s". %s を作成できません") when it cannot.
void SaveLinesToFile(const std::vector<AnsiString>& lines, const AnsiString& fileName);

// Creates or replaces the file with the bytes first then second, in the same
// way. This is also how a settings file's comment header is saved.
void SaveFileContents(const AnsiString& fileName, std::string_view first, std::string_view second = {});

// Makes what was written to these files (Windows paths) durable, with one
// flush of each file system that holds them.
hostfile::TStatus FlushFiles(const std::vector<AnsiString>& fileNames);

// Raises EFCreateError for fileName with the system's text for err.
[[noreturn]] void RaiseCreateError(const AnsiString& fileName, int err);
