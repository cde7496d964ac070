#include "cli/Startup.h"

#include <windows.h>
#include <shellapi.h>

#include <io.h>

#include <cstdio>

namespace {

std::string Utf8(const wchar_t* wide)
{
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return std::string();
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
    utf8.pop_back();   // its closing zero
    return utf8;
}

} // namespace

// main's own arguments are in the system's ANSI code page, which cannot
// hold every name; the wide command line can.
TStartup StartTool(int argc, char** argv)
{
    TStartup startup;
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            startup.arguments.push_back(Utf8(wide[i]));
        ::LocalFree(wide);
    } else {
        startup.arguments.assign(argv, argv + argc);
    }
    // The tool writes UTF-8; a console shows it as such.
    ::SetConsoleOutputCP(CP_UTF8);
    startup.errorIsTerminal = ::_isatty(::_fileno(stderr)) != 0;
    return startup;
}
