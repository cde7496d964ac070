/*
 * Finds the user's name and home folder, each from the first source that answers.
 */
#include "host/HostAccount.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace hostfile {

std::string AccountName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return pw->pw_name;
    if (const char* env = std::getenv("USER"))
        return env;
    return std::string();
}

THostPath HomeFolder()
{
    // HOME goes before the account database, and an empty one counts as unset.
    if (const char* home = std::getenv("HOME"); home && *home)
        return THostPath(home);
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir)
        return THostPath(pw->pw_dir);
    return THostPath("/");
}

} // namespace hostfile
