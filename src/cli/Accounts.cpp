/*
 * Formats an account for messages, by uid alone when it has no name.
 */
#include "cli/Accounts.h"

std::string TAccount::Shown() const
{
    return name ? *name + " (uid " + std::to_string(uid) + ")" : "uid " + std::to_string(uid);
}
