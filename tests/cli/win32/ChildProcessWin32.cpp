#include "cli/ChildProcess.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

// The child's outputs go to files of the temporary folder that vanish with
// their last handle, so nothing outlives a test that fails halfway.

namespace {

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                        nullptr, 0);
    if (n <= 0)
        throw std::runtime_error("not UTF-8: " + utf8);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::wstring Upper(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
    return text;
}

// One argument as the C runtime's parser of the command line reads it back.
void AppendQuoted(std::wstring& line, const std::wstring& arg)
{
    if (!line.empty())
        line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

std::wstring CommandLine(const TChildRun& run)
{
    std::wstring line;
    AppendQuoted(line, Wide(run.program));
    for (const std::string& arg : run.args)
        AppendQuoted(line, Wide(arg));
    return line;
}

// The inherited environment with the run's changes; names are compared
// without regard to case, as Windows compares them.
std::wstring EnvironmentBlock(const TChildRun& run)
{
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> changes;
    for (const auto& [name, value] : run.env)
        changes.emplace_back(Upper(Wide(name)), value ? std::optional(Wide(*value)) : std::nullopt);
    std::wstring block;
    wchar_t* inherited = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = inherited; entry && *entry; entry += std::wcslen(entry) + 1) {
        const std::wstring text = entry;
        // Entries such as "=C:=C:\..." begin with their '='.
        const std::wstring name = Upper(text.substr(0, text.find(L'=', 1)));
        if (std::none_of(changes.begin(), changes.end(), [&](const auto& c) { return c.first == name; }))
            block += text + L'\0';
    }
    if (inherited)
        ::FreeEnvironmentStringsW(inherited);
    for (const auto& [name, value] : run.env)
        if (value)
            block += Wide(name) + L'=' + Wide(*value) + L'\0';
    block += L'\0';
    return block;
}

class THandle {
public:
    explicit THandle(HANDLE handle) : handle_(handle)
    {
        if (handle_ == INVALID_HANDLE_VALUE || handle_ == nullptr)
            throw std::runtime_error("a handle for the child could not be made");
    }
    ~THandle() { ::CloseHandle(handle_); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

HANDLE Inheritable(const wchar_t* path, DWORD creation, DWORD flags)
{
    SECURITY_ATTRIBUTES inherit {sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         &inherit, creation, flags, nullptr);
}

HANDLE CaptureFile()
{
    wchar_t folder[MAX_PATH + 1] {};
    wchar_t name[MAX_PATH + 1] {};
    if (::GetTempPathW(MAX_PATH + 1, folder) == 0 || ::GetTempFileNameW(folder, L"pmc", 0, name) == 0)
        throw std::runtime_error("no temporary file for the child's output");
    return Inheritable(name, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
}

std::string ReadBack(HANDLE file)
{
    std::string text;
    LARGE_INTEGER start {};
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        throw std::runtime_error("the child's output could not be read");
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    return text;
}

} // namespace

TChildResult RunChild(const TChildRun& run)
{
    // A switch of accounts and a signal are POSIX's: tests that need them
    // skip on Windows before they get here.
    if (run.runAs || run.signalAfter)
        throw std::logic_error("a child run as another account or stopped by a signal needs POSIX");

    // Children started at once from several threads each inherit their own
    // three handles only: the handles are inheritable just while their
    // child is being made.
    static std::mutex starting;
    std::unique_lock<std::mutex> start(starting);
    const THandle in(Inheritable(L"NUL", OPEN_EXISTING, 0));
    const THandle out(CaptureFile());
    const THandle err(CaptureFile());
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.Get();
    startup.hStdOutput = out.Get();
    startup.hStdError = err.Get();
    std::wstring line = CommandLine(run);
    std::wstring environment = EnvironmentBlock(run);
    PROCESS_INFORMATION process {};
    const BOOL started = ::CreateProcessW(Wide(run.program).c_str(), line.data(), nullptr, nullptr, TRUE,
                                          CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(), nullptr,
                                          &startup, &process);
    const DWORD error = ::GetLastError();
    for (const THandle* handle : {&in, &out, &err})
        ::SetHandleInformation(handle->Get(), HANDLE_FLAG_INHERIT, 0);
    start.unlock();
    if (!started)
        throw std::runtime_error("CreateProcessW failed for " + run.program + ": " + std::to_string(error));
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    TChildResult result;
    if (::GetExitCodeProcess(process.hProcess, &code))
        result.status = static_cast<int>(code);
    ::CloseHandle(process.hProcess);
    result.out = ReadBack(out.Get());
    result.err = ReadBack(err.Get());
    return result;
}
