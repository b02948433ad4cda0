#include "omrellib/_datetimeparse.h"

#include "omrellib/_strtoken.h"

#include <algorithm>
#include <cwchar>
#include <initializer_list>

namespace Omrel::DateTime {

namespace {

constexpr const wchar_t* blankAndTab = L" \t";

enum class Designator { none, am, pm, twentyFourHour };

[[noreturn]] void invalidDate() { throw GDateTimeException(L"Invalid date"); }
[[noreturn]] void invalidTime() { throw GDateTimeException(L"Invalid time."); }

// The scanner over a copy of the text, and the text itself for looking at single characters.
struct Reader {
    explicit Reader(const wchar_t* text) : source(text ? text : L""), scanner(source) {}

    bool atEnd() const { return scanner.pos >= scanner.len; }
    wchar_t current() const { return atEnd() ? L'\0' : source[scanner.pos]; }
    const wchar_t* position() const { return source + scanner.pos; }
    void advance(int count) { scanner.pos = std::min(scanner.pos + count, scanner.len); }

    // An integer with blanks and tabs skipped before it, as the pattern readers take every number.
    void readNumber(int& value)
    {
        if (!scanner.getInteger(value, true, blankAndTab))
            invalidDate();
    }

    const wchar_t* source;
    StrToken scanner;
};

// Reads the first token of the list that stands at the position, blanks skipped before it; an
// empty token (an unset designator) never matches.
bool readAnyOf(Reader& in, std::initializer_list<const wchar_t*> tokens)
{
    for (const wchar_t* token : tokens)
        if (*token && in.scanner.skipToken(token, L" ", true))
            return true;
    return false;
}

int runLength(const wchar_t* pattern, const wchar_t* letters)
{
    int run = 0;
    while (pattern[run] && StrToken::findChar(pattern[run], letters))
        ++run;
    return run;
}

// The steps both pattern readers share: blanks on both sides, quotes and quoted text. Leaves the
// pattern at its next unquoted character; false once the pattern is done.
bool nextPatternCharacter(Reader& in, const wchar_t*& pattern, bool& quoted)
{
    for (;;) {
        if (!*pattern)
            return false;
        in.scanner.skipChars(L" ");
        while (*pattern == L' ')
            ++pattern;
        if (!*pattern) {
            // A pattern that ends in blanks wants the text to end there too.
            if (!in.atEnd())
                invalidDate();
            return false;
        }
        if (*pattern == L'"' || *pattern == L'\'') {
            quoted = !quoted;
            ++pattern;
            continue;
        }
        if (!quoted)
            return true;
        if (in.atEnd() || in.current() != *pattern)
            invalidDate();
        in.advance(1);
        ++pattern;
    }
}

// A year of one or two characters, blanks, tabs and sign included, counts as two-digit.
bool readYear(Reader& in, int& year)
{
    const int start = in.scanner.pos;
    in.readNumber(year);
    return in.scanner.pos - start < 3;
}

// Two-digit years fall in the hundred years that start at the current year minus the window.
int inCenturyWindow(int twoDigitYear)
{
    const int window = GDateTime::twoDigitYearCenturyWindow;
    const int start = GDateTime::now().year() - window;
    const int year = start / 100 * 100 + twoDigitYear;
    return window > 0 && year < start ? year + 100 : year;
}

// The month, January first, whose full or else abbreviated name stands at the position; -1 when none.
int readMonthName(Reader& in, bool caseSensitive)
{
    for (int i = 0; i < 12; ++i)
        for (const std::wstring* name : {&GDateTime::longMonthNames[i], &GDateTime::shortMonthNames[i]})
            if (!name->empty() && in.scanner.skipToken(name->c_str(), L"", caseSensitive))
                return i + 1;
    return -1;
}

// A t or tt run: the text's next one or two characters against as many of each designator's,
// in any case. They are consumed whether they match or not.
Designator readDesignatorLetters(Reader& in, int count)
{
    const int start = in.scanner.pos;
    auto matches = [&](const std::wstring& designator) {
        in.scanner.pos = start;
        const std::wstring prefix = designator.substr(0, count);
        return !prefix.empty() && in.scanner.skipToken(prefix.c_str(), L"", false);
    };
    const Designator found = matches(GDateTime::amString)   ? Designator::am
                             : matches(GDateTime::pmString) ? Designator::pm
                                                            : Designator::none;
    in.scanner.pos = start;
    in.advance(count);
    return found;
}

} // namespace

// time -> [designator] hour ':' minute [':' second ['.' fraction]] [designator]
const wchar_t* encodeTime(const wchar_t* text, int& hour, int& minute, int& second, int& millisecond)
{
    hour = minute = second = millisecond = 0;
    Reader in(text);
    const auto fail = [&in]() { return GDateTimeException(L"Invalid time <" + std::wstring(in.source) + L">."); };
    const std::wstring& am = GDateTime::amString;
    const std::wstring& pm = GDateTime::pmString;
    const wchar_t* separator = GDateTime::timeSeparator.c_str();

    Designator designator = Designator::none;
    if (readAnyOf(in, {L"PM", L"pm", pm.c_str()}))
        designator = Designator::pm;
    else if (readAnyOf(in, {L"AM", L"am", am.c_str()}))
        designator = Designator::am;

    if (!in.scanner.getInteger(hour, true, blankAndTab) || !in.scanner.skipToken(separator, L"", true) ||
        !in.scanner.getInteger(minute, true, L""))
        throw fail();
    if (in.scanner.skipToken(separator, L"", true)) {
        if (!in.scanner.getInteger(second, true, L""))
            throw fail();
        const std::wstring& decimal = GDateTime::decimalSeparator;
        if (!decimal.empty() && in.scanner.skipToken(decimal.c_str(), L"", true)) {
            const int start = in.scanner.pos;
            if (!in.scanner.getInteger(millisecond, true, L""))
                throw fail();
            // Tenths, hundredths or thousandths by the count of characters read.
            switch (in.scanner.pos - start) {
            case 1:
                millisecond *= 100;
                break;
            case 2:
                millisecond *= 10;
                break;
            case 3:
                break;
            default:
                throw fail();
            }
        }
    }

    if (designator == Designator::none) {
        if (readAnyOf(in, {pm.c_str(), L"PM", L"pm"}))
            designator = Designator::pm;
        else if (readAnyOf(in, {L"AM", L"am", am.c_str()}))
            designator = Designator::am;
    }

    if (designator == Designator::pm) {
        if (hour < 1 || hour > 12)
            throw fail();
        hour = hour % 12 + 12;
    } else if (designator == Designator::am && hour == 12) {
        hour = 0; // 12 AM is midnight
    }
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw fail();
    return in.position();
}

const wchar_t* encodeDate(const wchar_t* text, const wchar_t* format, int& year, int& month, int& day)
{
    year = month = day = -1;
    Reader in(text);
    const wchar_t* pattern = format ? format : L"";
    bool quoted = false;
    bool twoDigitYear = false;

    while (nextPatternCharacter(in, pattern, quoted)) {
        const wchar_t letter = *pattern;
        if (letter == L'Y' || letter == L'y') {
            pattern += runLength(pattern, L"Yy");
            twoDigitYear = readYear(in, year);
        } else if (letter == L'D' || letter == L'd') {
            const int run = runLength(pattern, L"Dd");
            pattern += run;
            if (run <= 2) {
                in.readNumber(day);
            } else if (run == 3) {
                // The weekday name is not checked: it runs up to the pattern's next character, and
                // that character is passed on both sides.
                const wchar_t* end = *pattern ? std::wcschr(in.position(), *pattern) : nullptr;
                in.scanner.pos = end ? static_cast<int>(end - in.source) + 1 : in.scanner.len;
                if (*pattern)
                    ++pattern;
            }
        } else if (letter == L'M' || letter == L'm') {
            const int run = runLength(pattern, L"Mm");
            pattern += run;
            if (run <= 2)
                in.readNumber(month);
            else
                month = readMonthName(in, true);
            if (month == -1)
                invalidDate();
        } else {
            if (in.atEnd() || in.current() != letter)
                invalidDate();
            in.advance(1);
            ++pattern;
        }
    }
    if (twoDigitYear)
        year = inCenturyWindow(year);
    return in.position();
}

const wchar_t* encodeDateTime(const wchar_t* text, const wchar_t* format, int& year, int& month, int& day,
                              int& hour, int& minute, int& second)
{
    year = month = day = -1;
    hour = minute = second = 0;
    Reader in(text);
    const wchar_t* pattern = format ? format : L"";
    bool quoted = false;
    bool twoDigitYear = false;
    bool yearRead = false, monthRead = false, dayRead = false;
    Designator designator = Designator::none;
    bool endedEarly = false;

    while (!endedEarly && nextPatternCharacter(in, pattern, quoted)) {
        const wchar_t letter = *pattern;
        switch (letter) {
        case L'Y':
        case L'y':
            pattern += runLength(pattern, L"Yy");
            twoDigitYear = readYear(in, year);
            yearRead = true;
            break;
        case L'D':
        case L'd': {
            const int run = runLength(pattern, L"Dd");
            pattern += run;
            if (run <= 2) {
                in.readNumber(day);
                dayRead = true;
                break;
            }
            // The weekday name runs up to the pattern's next character or a separator, which is
            // then matched as usual.
            while (!in.atEnd() && in.current() != *pattern && !StrToken::findChar(in.current(), L" ,.:/\\"))
                in.advance(1);
            break;
        }
        case L'M': {
            const int run = runLength(pattern, L"M");
            pattern += run;
            if (run <= 2)
                in.readNumber(month);
            else
                month = readMonthName(in, false);
            if (month == -1)
                invalidDate();
            monthRead = true;
            break;
        }
        case L'H':
            pattern += runLength(pattern, L"H");
            in.readNumber(hour);
            designator = Designator::twentyFourHour;
            break;
        case L'h':
            pattern += runLength(pattern, L"h");
            in.readNumber(hour);
            break;
        case L'm':
            pattern += runLength(pattern, L"m");
            in.readNumber(minute);
            break;
        case L's':
            pattern += runLength(pattern, L"s");
            in.readNumber(second);
            break;
        case L't': {
            const int run = runLength(pattern, L"t");
            if (run > 2)
                throw GDateTimeException(L"Invalid date time format.");
            pattern += run;
            if (const Designator read = readDesignatorLetters(in, run); read != Designator::none)
                designator = read;
            break;
        }
        default:
            if (!in.atEnd() && in.current() == letter) {
                in.advance(1);
                ++pattern;
                break;
            }
            // A text that ends after a whole date may leave the rest of the pattern unread.
            if (in.atEnd() && yearRead && monthRead && dayRead) {
                endedEarly = true;
                break;
            }
            invalidDate();
        }
    }

    if (twoDigitYear)
        year = inCenturyWindow(year);
    // A pattern of the time alone leaves the date parts unread, for the caller to judge.
    GDateTime probe;
    if ((yearRead || monthRead || dayRead) && !probe.doEncodeDate(year, month, day))
        invalidDate();
    switch (designator) {
    case Designator::none:
        if (hour >= 1 && hour <= 12)
            throw GDateTimeException(L"Invalid time. Can't determine AM or PM.");
        break;
    case Designator::pm:
        if (hour < 1 || hour > 12)
            invalidTime();
        hour = hour % 12 + 12;
        break;
    case Designator::am:
        if (hour == 12)
            hour = 0; // 12 AM is midnight
        break;
    case Designator::twentyFourHour:
        break;
    }
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        invalidTime();
    return in.position();
}

GDateTime GDateTime::str2time(const wchar_t* text)
{
    int hour, minute, second, millisecond;
    DateTime::encodeTime(text, hour, minute, second, millisecond);
    return GDateTime(hour, minute, second, millisecond);
}

GDateTime GDateTime::str2date(const wchar_t* text, const wchar_t* format)
{
    int year, month, day;
    DateTime::encodeDate(text, format, year, month, day);
    return GDateTime(year, month, day);
}

GDateTime GDateTime::str2date(const wchar_t* text) { return str2date(text, shortDateFormat.c_str()); }

GDateTime GDateTime::str2dateTime(const wchar_t* text, const wchar_t* format)
{
    int year, month, day, hour, minute, second;
    DateTime::encodeDateTime(text, format, year, month, day, hour, minute, second);
    return GDateTime(year, month, day, hour, minute, second, 0);
}

GDateTime GDateTime::str2dateTime(const wchar_t* text)
{
    const wchar_t* source = text ? text : L"";
    const auto find = [source](const std::wstring& separator) {
        return separator.empty() ? nullptr : std::wcsstr(source, separator.c_str());
    };
    const wchar_t* dateAt = find(dateSeparator);
    const wchar_t* timeAt = find(timeSeparator);
    int year, month, day;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    if (!timeAt)
        DateTime::encodeDate(source, (dateAt ? shortDateFormat : longDateFormat).c_str(), year, month, day);
    else if (dateAt && timeAt < dateAt)
        DateTime::encodeDate(DateTime::encodeTime(source, hour, minute, second, millisecond), shortDateFormat.c_str(),
                             year, month, day);
    else
        DateTime::encodeTime(DateTime::encodeDate(source, shortDateFormat.c_str(), year, month, day), hour, minute,
                             second, millisecond);
    return GDateTime(year, month, day, hour, minute, second, millisecond);
}

} // namespace Omrel::DateTime
