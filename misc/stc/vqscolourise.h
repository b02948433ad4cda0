#pragma once
// The script language's colouriser: one style number per byte of UTF-8 script text. A pure
// function of the text, the styles already stored before the range and the keyword lists, so the
// editor calls it from its style-needed event and tests call it without a window.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace VqsStyle {
enum : unsigned char {
    Default = 0,
    Comment = 1,
    CommentLine = 2,
    CommentDoc = 3,
    Number = 4,
    Word = 5,
    String = 6,
    Character = 7,
    Uuid = 8,
    Preprocessor = 9,
    Operator = 10,
    Identifier = 11,
    StringEol = 12,
    Verbatim = 13,
    Regex = 14,
    CommentLineDoc = 15,
    Word2 = 16,
    CommentDocKeyword = 17,
    CommentDocKeywordError = 18,
    GlobalClass = 19,
};
}

// Lists 0 (keywords), 1 (Global methods), 2 (documentation keywords without their '@' or '\')
// and 3 (environment classes); membership is case-sensitive.
struct VqsKeywordLists {
    std::array<std::unordered_set<std::string>, 4> lists;

    // Fills a list from words separated by blanks.
    void set(int list, std::string_view words);
    bool contains(int list, std::string_view word) const;
};

struct VqsColouriseRange {
    size_t start = 0;
    size_t length = 0;
    int initStyle = 0;  // the style of the byte before start
};

// The style stored for a byte before the range.
using VqsStoredStyle = std::function<int(size_t position)>;

// Styles text[range.start, range.start + range.length): out receives one style per byte from
// range.start on; a byte taken in past the range's end (the '*' of a "/*" that ends it) too.
void colouriseVqs(std::string_view text, const VqsColouriseRange& range, const VqsKeywordLists& keywords,
                  bool stylingWithinPreprocessor, const VqsStoredStyle& stored, std::vector<unsigned char>& out);
// The same over a style per byte of the whole text (resized to it when shorter): the bytes before
// the range are read, those of the range written.
void colouriseVqs(std::string_view text, const VqsColouriseRange& range, const VqsKeywordLists& keywords,
                  bool stylingWithinPreprocessor, std::vector<unsigned char>& styles);
