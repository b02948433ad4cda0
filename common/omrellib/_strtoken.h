#pragma once
// A scanner over its own copy of a text; the date and time parsers are built on it.

#include <memory>

namespace Omrel {

class StrToken {
public:
    explicit StrToken(const wchar_t* text);
    StrToken(const StrToken&) = delete;
    StrToken& operator=(const StrToken&) = delete;

    void setNewString(const wchar_t* text);
    static bool findChar(wchar_t c, const wchar_t* set);

    // The text up to the next delimiter, which is overwritten in the copy; empty for ever once done.
    const wchar_t* nextToken(const wchar_t* delimiters);
    void skipChars(const wchar_t* set);
    // Skipped characters stay skipped even when the token does not follow.
    bool skipToken(const wchar_t* token, const wchar_t* skipSet, bool caseSensitive);
    // On failure the position and value are left as they were.
    bool getInteger(int& value, bool noDelimiterCheck, const wchar_t* skipSet);

    int pos = 0;
    int len = 0;

private:
    std::unique_ptr<wchar_t[]> copy;
};

} // namespace Omrel
