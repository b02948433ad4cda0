// The script language's colouriser on its own: the styles of the language's constructs, and that
// restyling from line starts, as the editor does after an edit, gives what one pass gives.

#include "common/vqs/vqstokens.h"
#include "misc/stc/vqscolourise.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace VqsStyle;

// The list's number decides the style a word gets: 0 gives Word, 1 Word2, 2 the keywords after '@'
// in doc comments, 3 GlobalClass. The appended "uuid" brings no space of its own, so the keyword
// list before it has to end in a separator, or its last word and "uuid" would run together.
VqsKeywordLists editorLists()
{
    VqsKeywordLists lists;
    // The editor's keywords, and "uuid", whose argument only a keyword list that holds it marks.
    lists.set(0, std::string(Omrel::VQS::vqsKeywordList.data()) + "uuid");
    lists.set(1, "print sleep ");
    lists.set(2, "param");
    lists.set(3, "Button Window ");
    return lists;
}

// One pass over the whole text, the reference that the restyling tests compare with. The range is
// a start, a length and the style of the byte before the start, which is Default here as nothing
// precedes it. The vector goes in empty and comes back with one style per byte.
std::vector<unsigned char> styleAll(const std::string& text, const VqsKeywordLists& lists = editorLists())
{
    std::vector<unsigned char> styles;
    colouriseVqs(text, {0, text.size(), Default}, lists, false, styles);
    return styles;
}

// Searching on from the previous fragment lets a text occur twice: in "a / b / c" the two "/"
// fragments match the first and the second slash. Bytes between fragments, such as the spaces
// there, are not checked.
struct Fragment {
    std::string text;  // found after the previous fragment
    int style;
};

struct Case {
    const char* name;
    std::string text;
    std::vector<Fragment> fragments;
};

class ColouriseCase : public ::testing::TestWithParam<Case> {};

TEST_P(ColouriseCase, StylesEveryByteOfEachFragment)
{
    const Case& c = GetParam();
    VqsKeywordLists lists = editorLists();
    // The name selects the one case that runs with list 2 empty. Its text is that of
    // DocBlockKeywordInList2, so only the list can turn "@param" from CommentDocKeyword into
    // CommentDocKeywordError.
    if (std::string(c.name) == "DocKeywordWithEmptyList2")
        lists.set(2, "");
    const std::vector<unsigned char> styles = styleAll(c.text, lists);
    // Fatal, since the loop below indexes styles by positions in the text.
    ASSERT_EQ(styles.size(), c.text.size());
    size_t from = 0;
    for (const Fragment& f : c.fragments) {
        const size_t at = c.text.find(f.text, from);
        // Catches a fragment that is misspelt or out of order in the table before npos is used as
        // an index.
        ASSERT_NE(at, std::string::npos) << f.text;
        for (size_t i = at; i < at + f.text.size(); ++i)
            EXPECT_EQ(int(styles[i]), f.style) << "byte " << i << " of '" << f.text << "' in: " << c.text;
        // Moves past this fragment, so the next search cannot match inside it.
        from = at + f.text.size();
    }
}

// A slash opens a regex after '=', '(' or ',', but is an operator after an identifier, a keyword
// such as return, or '['. An unclosed string is StringEol through its line end, while a backslash
// before the line end carries the string on; in StringContinuedOnlyNewLineIsEol only the second
// line, "cd", turns StringEol. The literal in Utf8EndsIdentifier is split before "c" because c is
// a hex digit and would otherwise join the \xa9 escape.
const Case cases[] = {
    {"RegexAfterEquals", "x = /ab+c/gi;", {{"x", Identifier}, {"=", Operator}, {"/ab+c/gi", Regex}, {";", Operator}}},
    {"RegexAfterParenAndComma", "f(/a/, /b\\/c/i)", {{"(", Operator}, {"/a/", Regex}, {",", Operator}, {"/b\\/c/i", Regex}}},
    {"DivisionIsOperator", "a / b / c", {{"a", Identifier}, {"/", Operator}, {"b", Identifier}, {"/", Operator}}},
    {"SlashAfterReturnIsOperator", "return /a/", {{"return", Word}, {"/", Operator}, {"a", Identifier}, {"/", Operator}}},
    {"SlashAfterBracketIsOperator", "[/a/]", {{"[", Operator}, {"/", Operator}, {"a", Identifier}, {"/", Operator}}},
    {"RegexUnclosedEndsAtLineStart", "x = /ab\ny", {{"/ab\n", Regex}, {"y", Identifier}}},
    {"HashIncludeIsNoPreprocessor", "#include \"a\"", {{"#", Default}, {"include", Word}, {"\"a\"", String}}},
    {"UnclosedStringTurnsEol", "s = \"abc\nvar;", {{"\"abc\n", StringEol}, {"var", Word}}},
    {"SingleQuoted", "'a\\'b'", {{"'a\\'b'", Character}}},
    {"StringContinuedOnlyNewLineIsEol", "s = \"ab\\\ncd\nx", {{"\"ab\\\n", String}, {"cd\n", StringEol}, {"x", Identifier}}},
    {"StringContinuedAndClosed", "s = \"ab\\\ncd\";", {{"\"ab\\\ncd\"", String}, {";", Operator}}},
    {"LineCommentNotContinued", "// a \\\nvar;", {{"// a \\\n", CommentLine}, {"var", Word}}},
    {"VerbatimWithDoubledQuote", "@\"a\"\"b\" x", {{"@\"a\"\"b\"", Verbatim}, {"x", Identifier}}},
    {"VerbatimSpansLines", "@\"a\nb\";", {{"@\"a\nb\"", Verbatim}, {";", Operator}}},
    {"BlockComment", "/* a */b", {{"/* a */", Comment}, {"b", Identifier}}},
    {"StarSlashRightAfterOpening", "/*/ a */", {{"/*/ a */", Comment}}},
    {"DocBlockKeywordInList2", "/** @param x */", {{"/** ", CommentDoc}, {"@param", CommentDocKeyword}, {" x */", CommentDoc}}},
    {"DocKeywordWithEmptyList2", "/** @param x */", {{"/** ", CommentDoc}, {"@param", CommentDocKeywordError}, {" x */", CommentDoc}}},
    {"UpperCaseCutsDocKeyword", "/** @Param */", {{"@", CommentDocKeywordError}, {"Param */", CommentDoc}}},
    {"DocKeywordBeforeClosing", "/** @param*/x", {{"/** ", CommentDoc}, {"@param*/", CommentDocKeywordError}, {"x", Identifier}}},
    {"DocKeywordNeedsSpaceAfter", "/** @param, */", {{"@param", CommentDocKeywordError}, {", */", CommentDoc}}},
    {"DocBang", "/*! x */", {{"/*! x */", CommentDoc}}},
    {"FourSlashesPlain", "//// x", {{"//// x", CommentLine}}},
    {"ThreeSlashesDoc", "/// x", {{"/// x", CommentLineDoc}}},
    {"SlashSlashBangDoc", "//! x", {{"//! x", CommentLineDoc}}},
    {"DocLineKeyword", "/// @param x", {{"/// ", CommentLineDoc}, {"@param", CommentDocKeyword}, {" x", CommentLineDoc}}},
    {"NumberWithExponent", "1.5e10;", {{"1.5e10", Number}, {";", Operator}}},
    {"HexNumber", "0x1F ", {{"0x1F", Number}}},
    {"DottedNumber", "1.2.3 ", {{"1.2.3", Number}}},
    {"LeadingDotNumber", ".5;", {{".5", Number}, {";", Operator}}},
    {"MemberAccess", "a.b;", {{"a", Identifier}, {".", Operator}, {"b", Identifier}}},
    {"GlobalMethod", "print(1)", {{"print", Word2}, {"(", Operator}, {"1", Number}}},
    {"EnvironmentClass", "new Button()", {{"new", Word}, {" ", Default}, {"Button", GlobalClass}}},
    {"KeywordsAreCaseSensitive", "Var x", {{"Var", Identifier}}},
    {"UuidArgument", "uuid(1234-abcd) 5", {{"uuid", Word}, {"(", Operator}, {"1234-abcd", Uuid}, {")", Operator},
                                           {"5", Number}}},
    {"UuidEndsAtLineEnd", "uuid x\ny;", {{"x", Uuid}, {"\n", Default}, {"y", Identifier}}},
    {"UuidForgottenOnNextLine", "uuid\nx", {{"x", Identifier}}},
    {"Utf8EndsIdentifier", "ab\xc3\xa9" "c", {{"ab", Identifier}, {"\xc3\xa9", Default}, {"c", Identifier}}},
    {"AtSignStartsIdentifier", "@abc ", {{"@abc", Identifier}}},
    {"OperatorsOneByteRuns", "a+=b", {{"a", Identifier}, {"+", Operator}, {"=", Operator}, {"b", Identifier}}},
    {"CrLfLineComment", "// a\r\nx", {{"// a\r\n", CommentLine}, {"x", Identifier}}},
    {"CrOnlyEndsLine", "// a\rx", {{"// a\r", CommentLine}, {"x", Identifier}}},
};

// The case name becomes the end of the test's name, so two cases cannot share one.
INSTANTIATE_TEST_SUITE_P(Rules, ColouriseCase, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Colourise, AWordAtTheRangeEndKeepsIdentifierUntilTheRestIsStyled)
{
    // The first range covers bytes 0 to 2, just "var", and stops before the space that ends the
    // word, so it is not yet looked up as a keyword. The second pass reaches the space at byte 3
    // and turns the word into Word.
    const std::string text = "var x";
    std::vector<unsigned char> styles;
    colouriseVqs(text, {0, 3, Default}, editorLists(), false, styles);
    EXPECT_EQ(styles[0], Identifier);
    colouriseVqs(text, {0, text.size(), Default}, editorLists(), false, styles);
    EXPECT_EQ(styles[0], Word);
}

TEST(Colourise, RegexAfterOperatorOfEarlierLineReadsStoredStyles)
{
    // The '=' closes the previous line; a comment between it and the '/' is skipped over.
    const std::string text = "x =\n/* c */\n/a/";
    // The lines start at bytes 0, 4 and 12. Restyling from 12 must find the '=' at byte 2 to know
    // that the '/' opens a regex.
    std::vector<unsigned char> styles = styleAll(text);
    const size_t third = text.rfind('\n') + 1;
    // A copy rather than an empty vector: the pass looks back into the styles stored before its
    // range, so those have to be there.
    std::vector<unsigned char> again = styles;
    colouriseVqs(text, {third, text.size() - third, again[third - 1]}, editorLists(), false, again);
    EXPECT_EQ(again, styles);
    // Two passes that were wrong in the same way would still be equal, so the regex is checked by
    // itself too.
    EXPECT_EQ(styles[third], Regex);
}

TEST(Colourise, PreprocessorRunEndsAsTheDocumentPropertySays)
{
    // No rule enters style 9; a range whose previous byte carries it still ends it as described.
    const std::string text = "#a b//c\nd;";
    // The flag decides whether a space ends the run. In this text 'b' is byte 3, after the space:
    // with true it is an Identifier, with false it still belongs to the run. In both settings the
    // "//" at byte 4 starts a comment and the new line ends the run.
    for (bool within : {false, true}) {
        // Every byte is preset so that byte 0, which lies before the range, carries the style the
        // range is told to continue from.
        std::vector<unsigned char> styles(text.size(), Preprocessor);
        colouriseVqs(text, {1, text.size() - 1, Preprocessor}, editorLists(), within, styles);
        EXPECT_EQ(styles[1], Preprocessor) << within;
        EXPECT_EQ(styles[3], within ? Identifier : Preprocessor) << within;
        EXPECT_EQ(styles[4], CommentLine) << within;
        EXPECT_EQ(styles[text.find('d')], Identifier) << within;
    }
    // A line continued by a backslash stays in the run.
    const std::string continued = "#a \\\nb c\nd;";
    std::vector<unsigned char> styles(continued.size(), Preprocessor);
    // Byte 5, the first after the backslash and its line end. The flag is false, so the space
    // before 'c' does not end the run; the line end after 'c', with no backslash before it, does.
    const size_t second = continued.find('b');
    colouriseVqs(continued, {second, continued.size() - second, Preprocessor}, editorLists(), false, styles);
    EXPECT_EQ(styles[second], Preprocessor);
    EXPECT_EQ(styles[continued.find('c')], Preprocessor);
    EXPECT_EQ(styles[continued.find('d')], Identifier);
}

// Line starts of a text.
std::vector<size_t> lineStarts(const std::string& text)
{
    // Zero is in the list even for an empty text, so the upper_bound searches below can step back
    // one entry. A "\r\n" counts once, at its '\n', and a lone '\r' counts too: "a\r\nb\rc" gives
    // 0, 3 and 5. A text that closes with a line end also yields its own size as a start.
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            starts.push_back(i + 1);
    return starts;
}

// Between them these carry a block comment, a verbatim string and a backslash-continued string
// over line ends, where a pass that starts on a later line depends on the style handed to it. They
// also hold "\r\n" and multi-byte UTF-8.
const char* const fixtures[] = {
    "var a = 1; // one\nfunction f(x) {\n  return x / 2;\n}\n",
    "/** doc @param x\n * more */\nvar s = \"str\\\"ing\";\nvar r = (/ab\\/c/gi);\n",
    "@\"verb\n\"\"atim\" + 'c'\r\n/* block\r\n comment */ uuid(12-ab)\n",
    "x = \"unclosed\ny = 'also\n/// @param doc\n//! bang\n",
    "if (a.b.c >= 1.5e3) { print(\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"); }\n#include \"lib.vqs\"\n",
    "s = \"cont\\\ninued\" + \"two\\\nlines\nnext\n",
};

TEST(Colourise, RestylingFromLineStartsGivesTheStylesOfOnePass)
{
    for (const char* fixture : fixtures) {
        const std::string text = fixture;
        const std::vector<unsigned char> whole = styleAll(text);
        const std::vector<size_t> starts = lineStarts(text);
        // Every split of the text into two passes at a line start.
        for (size_t split : starts) {
            std::vector<unsigned char> styles;
            colouriseVqs(text, {0, split, Default}, editorLists(), false, styles);
            // The second pass knows the first only through the stored styles and that of the byte
            // before the split. A split at 0 has no such byte and makes the first pass empty; a
            // split at the text's size makes this one empty.
            colouriseVqs(text, {split, text.size() - split, split ? int(styles[split - 1]) : 0}, editorLists(), false,
                         styles);
            EXPECT_EQ(styles, whole) << "split at " << split << " of: " << text;
        }
    }
}

TEST(Colourise, RestylingAfterRandomEditsFromTheEditedLineGivesOnePass)
{
    // A fixed seed, and plain remainders instead of library distributions, repeat the same edits
    // on each run, so a reported edit number can be reproduced.
    std::mt19937 random(30);
    // Mostly characters that open, close or continue a construct, so that short edits often change
    // how the following lines are read.
    const std::string alphabet = "ab1./*\"'\\@ \n\r(=,)u";
    for (const char* fixture : fixtures) {
        std::string text = fixture;
        std::vector<unsigned char> styles = styleAll(text);
        for (int edit = 0; edit < 200; ++edit) {
            // May equal the size, which appends. Up to two bytes are removed, fewer near the end,
            // and up to three inserted.
            const size_t at = random() % (text.size() + 1);
            const size_t removed = std::min<size_t>(random() % 3, text.size() - at);
            std::string inserted;
            for (unsigned n = random() % 4; n > 0; --n)
                inserted += alphabet[random() % alphabet.size()];
            text.replace(at, removed, inserted);
            // The styles undergo the same erase and insert as the text, so each byte behind the
            // edit keeps the style it had. Without this the stored styles before the restyled
            // range would belong to other bytes.
            styles.erase(styles.begin() + at, styles.begin() + at + removed);
            styles.insert(styles.begin() + at, inserted.size(), Default);
            // As the editor does: restyle from the start of the edited line to the end.
            const std::vector<size_t> starts = lineStarts(text);
            // The last line start not beyond the edit. In "ab\ncd\nef" the starts are 0, 3 and 6:
            // an edit at 7 gives 6, and the step back below then gives 3.
            const size_t from = *std::prev(std::upper_bound(starts.begin(), starts.end(), std::min(at, text.size())));
            size_t lineStart = from;
            // A line start whose previous line ended in '\r' may become part of a "\r\n" pair.
            if (lineStart > 0)
                lineStart = *std::prev(std::upper_bound(starts.begin(), starts.end(), lineStart - 1));
            // Runs to the end of the text, since an edit can open or close a comment or string
            // that reaches over all the lines after it.
            colouriseVqs(text, {lineStart, text.size() - lineStart, lineStart ? int(styles[lineStart - 1]) : 0},
                         editorLists(), false, styles);
            // Fatal, because the next edit builds on these styles and would only repeat the first
            // difference.
            ASSERT_EQ(styles, styleAll(text)) << "after edit " << edit << ": " << text;
        }
    }
}

} // namespace
