/*
 * Edits the text as wide characters between two indexes, converting to and from UTF-8 only on the
 * way in and out. Each edit leaves both indexes together where it ended.
 */
#include "simtextfield.h"

#include "omrellib/_utf8.h"

#include <algorithm>
#include <utility>

std::string SimTextField::text() const
{
    return Omrel::toUtf8(content);
}

void SimTextField::select(long first, long last)
{
    const auto within = [this](long index) {
        return static_cast<size_t>(std::clamp(index, 0L, static_cast<long>(content.size())));
    };
    begin = within(first);
    end = within(last);
    if (begin > end)
        std::swap(begin, end);
}

void SimTextField::input(std::string_view typed)
{
    const std::wstring characters = Omrel::fromUtf8(typed);
    // Relies on begin not being past end, else the unsigned length wraps around; select() keeps
    // that order.
    content.replace(begin, end - begin, characters);
    begin += characters.size();
    end = begin;
}

void SimTextField::setText(std::string_view replacement)
{
    content = Omrel::fromUtf8(replacement);
    begin = end = content.size();
}

void SimTextField::backspace()
{
    if (begin == end && begin > 0)
        --begin;
    content.erase(begin, end - begin);
    end = begin;
}
