#pragma once
// The user's locale settings, as far as the program's files depend on them.

namespace hostfile {

// The decimal separator of the user's locale settings: "." where they give
// none, or one of more than one byte.
char LocaleDecimalSeparator();

} // namespace hostfile
