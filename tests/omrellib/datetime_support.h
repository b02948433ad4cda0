#pragma once
// Helpers for the date tests: a fixed clock, saved text settings and the message of a failure.

#include "omrellib/_datetime.h"

#include <string>

// now() reads the given date while the guard lives.
class FixedClock {
public:
    explicit FixedClock(Omrel::DateTime::GDateTime at) : previousValue(fixed())
    {
        fixed() = at;
        previous = Omrel::DateTime::GDateTime::setClock([] { return fixed(); });
    }
    ~FixedClock()
    {
        Omrel::DateTime::GDateTime::setClock(previous);
        fixed() = previousValue;
    }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

private:
    static Omrel::DateTime::GDateTime& fixed()
    {
        static Omrel::DateTime::GDateTime value;
        return value;
    }
    Omrel::DateTime::GDateTime previousValue;
    Omrel::DateTime::GDateTime::Clock previous;
};

// Puts back the text settings a test changes.
class SavedTextSettings {
public:
    SavedTextSettings() = default;
    ~SavedTextSettings()
    {
        using Omrel::DateTime::GDateTime;
        GDateTime::amString = am;
        GDateTime::pmString = pm;
        GDateTime::decimalSeparator = decimal;
        GDateTime::twoDigitYearCenturyWindow = window;
    }

private:
    std::wstring am = Omrel::DateTime::GDateTime::amString;
    std::wstring pm = Omrel::DateTime::GDateTime::pmString;
    std::wstring decimal = Omrel::DateTime::GDateTime::decimalSeparator;
    int window = Omrel::DateTime::GDateTime::twoDigitYearCenturyWindow;
};

// The message of the date exception that f throws, or "(no error)".
template <class F>
std::wstring errorOf(F f)
{
    try {
        f();
    } catch (const Omrel::DateTime::GDateTimeException& e) {
        return e.message;
    }
    return L"(no error)";
}
