#pragma once
// A throwaway Wine-style prefix and a scripted dialog seam for running the
// shell file operation on real files named by Windows paths.

#include "platform/ShellFileOperation.h"
#include "support/ScriptedDialogs.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

inline const HWND kOwner = reinterpret_cast<HWND>(0x0B0B);

struct TOpOutcome {
    int returned;
    std::int32_t aborted;
};

class ShellFileOperationFixture : public ::testing::Test {
protected:
    TTempPrefix prefix;
    TScriptedDialogs dialogs;

    // A Windows path given in UTF-8, in ANSI bytes.
    static AnsiString W(const std::string& utf8) { return Ansi(utf8); }
    // The host path of a Windows path on C: given in UTF-8.
    std::string Host(const std::string& utf8) const { return prefix.HostOfC(utf8); }
    void Put(const std::string& utf8, const std::string& bytes) const { WriteHostFile(Host(utf8), bytes); }
    std::string Content(const std::string& utf8) const { return ReadHostFile(Host(utf8)); }
    bool Exists(const std::string& utf8) const { return HostExists(Host(utf8)); }

    static AnsiString Joined(const std::vector<std::string>& utf8)
    {
        AnsiString joined;
        for (const auto& s : utf8) {
            joined += Ansi(s);
            joined += '\0';
        }
        joined += '\0';
        return joined;
    }

    TOpOutcome Run(std::uint32_t func, const std::vector<std::string>& from, const std::vector<std::string>& to,
                   FILEOP_FLAGS flags, const char* title = nullptr)
    {
        const AnsiString f = Joined(from);
        const AnsiString t = Joined(to);
        SHFILEOPSTRUCTA op;
        op.hwnd = kOwner;
        op.wFunc = func;
        op.pFrom = f.c_str();
        op.pTo = t.c_str();
        op.fFlags = flags;
        op.lpszProgressTitle = title;
        const int returned = SHFileOperationA(&op);
        EXPECT_EQ(returned != 0, op.fAnyOperationsAborted != 0);
        EXPECT_EQ(op.hNameMappings, nullptr);
        return {returned, op.fAnyOperationsAborted};
    }

    TOpOutcome Copy(const std::vector<std::string>& from, const std::vector<std::string>& to, FILEOP_FLAGS flags)
    {
        return Run(FO_COPY, from, to, flags);
    }
    TOpOutcome Delete(const std::vector<std::string>& from, FILEOP_FLAGS flags)
    {
        return Run(FO_DELETE, from, {}, flags);
    }

    // Names in a folder (host path) that a copy in progress would leave.
    static std::vector<std::string> TempFilesIn(const std::string& hostFolder)
    {
        std::vector<std::string> found;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(hostFolder, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".pelmor-tmp-") != std::string::npos)
                found.push_back(name);
        }
        return found;
    }

    // Checks that exactly one error box was shown, owned by the operation's window.
    void ExpectOneErrorBox() const
    {
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].owner, kOwner);
        EXPECT_EQ(dialogs.messages[0].style, MB_OK | MB_ICONERROR);
        EXPECT_FALSE(dialogs.messages[0].text.empty());
    }
};
