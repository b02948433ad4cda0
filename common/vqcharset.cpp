/*
 * Sets the character type locale from the environment, with a UTF-8 C locale as the fallback for
 * C, POSIX or a failure.
 */
#include "vqcharset.h"

#include <clocale>
#include <cstring>
#include <initializer_list>

void selectCharacterSet()
{
    const char* chosen = std::setlocale(LC_CTYPE, "");
    if (chosen && std::strcmp(chosen, "C") != 0 && std::strcmp(chosen, "POSIX") != 0)
        return;
    for (const char* utf8 : {"C.UTF-8", "C.utf8"})
        if (std::setlocale(LC_CTYPE, utf8))
            return;
}
