/*
 * Replaces whole files named by Windows paths and flushes files to the disk. Both save functions
 * end in ReplaceWith, and their host errors leave through RaiseCreateError as EFCreateError;
 * FlushFiles returns its error instead.
 */
#include "platform/TextFile.h"

#include "platform/Classes.h"
#include "host/HostFile.h"
#include "platform/PathResolver.h"

#include <system_error>

namespace {

AnsiString SystemErrorText(int err)
{
    const std::string text = std::generic_category().message(err);
    if (auto ansi = Utf8ToAnsi(text))
        return *ansi;
    // Text that has no ANSI form keeps only its ASCII characters, so a failed conversion does not
    // hide the error itself.
    AnsiString ascii;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x80)
            ascii += c;
    return ascii;
}

} // namespace

void RaiseCreateError(const AnsiString& fileName, int err)
{
    static const AnsiString head = Ansi("ファイル \"");
    static const AnsiString middle = Ansi("\". ");
    static const AnsiString tail = Ansi(" を作成できません");
    throw EFCreateError(head + fileName + middle + SystemErrorText(err) + tail);
}

void SaveLinesToFile(const std::vector<AnsiString>& lines, const AnsiString& fileName)
{
    AnsiString text;
    for (const AnsiString& line : lines) {
        text += line;
        // The last line gets its line end too, and an empty list gives empty contents.
        text += "\r\n";
    }
    SaveFileContents(fileName, text);
}

void SaveFileContents(const AnsiString& fileName, std::string_view first, std::string_view second)
{
    const auto path = winpath::HostPathOf(fileName);
    // RaiseCreateError always throws, which is what makes the dereference of path below valid; the
    // same holds for target.
    if (!path)
        RaiseCreateError(fileName, ENOENT);
    auto target = hostfile::PrepareReplace(*path);
    if (!target)
        RaiseCreateError(fileName, target.Error().code);
    if (auto placed = hostfile::ReplaceWith(*target, {first, second}); !placed)
        RaiseCreateError(fileName, placed.Error().code);
}

hostfile::TStatus FlushFiles(const std::vector<AnsiString>& fileNames)
{
    std::vector<hostfile::THostPath> paths;
    for (const AnsiString& fileName : fileNames) {
        const auto path = winpath::HostPathOf(fileName);
        // One name without a host path ends the call before any file is flushed.
        if (!path)
            return hostfile::TError {ENOENT, {}};
        paths.push_back(*path);
    }
    return hostfile::Flush(paths);
}
