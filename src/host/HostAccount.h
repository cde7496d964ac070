#pragma once
// The account the program runs as, as the host knows it.

#include "host/HostPath.h"

#include <string>

namespace hostfile {

// The account's name (UTF-8); empty when the system gives none.
std::string AccountName();

// The account's home folder: the one the environment names ($HOME), else
// the one the system records for the account, else the root.
THostPath HomeFolder();

} // namespace hostfile
