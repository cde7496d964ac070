#include "cli/Startup.h"

#include <unistd.h>

TStartup StartTool(int argc, char** argv)
{
    TStartup startup;
    startup.arguments.assign(argv, argv + argc);
    startup.errorIsTerminal = ::isatty(STDERR_FILENO) == 1;
    return startup;
}
