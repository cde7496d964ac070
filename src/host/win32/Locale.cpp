/*
 * Asks Windows for the user's decimal separator and returns it when it is one ASCII character,
 * else a dot.
 */
#include "host/HostLocale.h"

#include <windows.h>

namespace hostfile {

char LocaleDecimalSeparator()
{
    wchar_t separator[5] {};
    const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 5);
    // length counts the closing zero.
    if (length == 2 && separator[0] > 0 && separator[0] < 0x80)
        return static_cast<char>(separator[0]);
    return '.';
}

} // namespace hostfile
