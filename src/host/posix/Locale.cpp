/*
 * Gives the decimal separator of the locale set in the environment, without changing the program's
 * own locale.
 */
#include "host/HostLocale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace hostfile {

char LocaleDecimalSeparator()
{
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    // A separator of several bytes falls back to a point.
    const char separator = (radix && std::strlen(radix) == 1) ? radix[0] : '.';
    freelocale(loc);
    return separator;
}

} // namespace hostfile
