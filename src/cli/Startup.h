#pragma once
// What the system hands the tool when it starts, in the tool's terms: its
// arguments in UTF-8, and whether standard error is a terminal. On Windows
// the console is also set to take UTF-8 (StartupWin32.cpp); elsewhere
// arguments are UTF-8 already (StartupPosix.cpp).

#include <string>
#include <vector>

struct TStartup {
    std::vector<std::string> arguments;   // the program's name first
    bool errorIsTerminal = false;
};

TStartup StartTool(int argc, char** argv);
