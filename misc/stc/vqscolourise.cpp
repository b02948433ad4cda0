/*
 * Gives each byte of a range of text a style, with a state machine that walks forward once.
 * colouriseVqs clamps the range and builds a Colouriser, which recovers the context it needs from
 * the text and stored styles before the range. run then steps through the bytes, first closing the
 * current state, then, from Default, opening a new one. The state is the style: Walker keeps the
 * current run unwritten until the state changes, so a finished word can still be relabelled from
 * the keyword lists.
 */
#include "misc/stc/vqscolourise.h"

#include <algorithm>

void VqsKeywordLists::set(int list, std::string_view words)
{
    auto& target = lists.at(static_cast<size_t>(list));
    target.clear();
    size_t pos = 0;
    while (pos < words.size()) {
        const size_t end = std::min(words.find(' ', pos), words.size());
        if (end > pos)
            target.emplace(words.substr(pos, end - pos));
        pos = end + 1;
    }
}

bool VqsKeywordLists::contains(int list, std::string_view word) const
{
    const auto& target = lists.at(static_cast<size_t>(list));
    return target.find(std::string(word)) != target.end();
}

namespace {

using namespace VqsStyle;

// The classes are ASCII only: bytes of multi-byte characters belong to none.
bool isSpace(int c) { return c == ' ' || (c >= 9 && c <= 13); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isWordStart(int c) { return isLetter(c) || c == '_'; }
// The dot is included so that 1.5 stays one number; the Identifier rule in endRules excludes it
// again.
bool isWordChar(int c) { return isLetter(c) || isDigit(c) || c == '.' || c == '_'; }
bool isOperator(int c) { return c > 0 && std::string_view("%^&*()-+=|{}[]:;<>,/?!.~").find(char(c)) != std::string_view::npos; }
bool isDocKeywordChar(int c)
{
    return (c >= 'a' && c <= 'z') || (c > 0 && std::string_view("@\\$&<>#{}[]").find(char(c)) != std::string_view::npos);
}
bool isSpaceLike(int style)
{
    return style == Default || style == Comment || style == CommentLine || style == CommentDoc ||
           style == CommentLineDoc || style == CommentDocKeyword || style == CommentDocKeywordError;
}

// The walk over the range: a run of bytes in one state is written when the next run starts.
class Walker {
public:
    Walker(std::string_view text, size_t start, size_t end, int initStyle, std::vector<unsigned char>& out)
        : pos(start), state(initStyle & 31), text(text), out(out), start(start), end(end), runStart(start)
    {
        out.clear();
    }

    int ch() const { return at(pos); }
    int chNext() const { return at(pos + 1); }
    int chPrev() const { return pos > 0 ? at(pos - 1) : 0; }
    bool more() const { return pos < end; }
    bool match(std::string_view s) const { return text.substr(std::min(pos, text.size())).starts_with(s); }
    bool atLineStart() const
    {
        return pos == 0 || text[pos - 1] == '\n' || (text[pos - 1] == '\r' && ch() != '\n');
    }
    bool atLineEnd() const { return ch() == '\n' || (ch() == '\r' && chNext() != '\n'); }

    void forward() { ++pos; }
    // The run up to pos, without it, gets the old state, and pos opens the new run.
    // forwardSetState takes the current byte into the old run first, as a closing quote needs.
    void setState(int next)
    {
        write(pos);
        runStart = pos;
        state = next;
    }
    void forwardSetState(int next)
    {
        forward();
        setState(next);
    }
    void changeState(int next) { state = next; }
    // The run's first bytes, as far as a lookup needs them.
    std::string_view runText(size_t limit) const
    {
        return text.substr(runStart, std::min(pos - runStart, limit));
    }
    void complete() { write(std::max(pos, end)); }

    size_t pos;
    int state;

private:
    int at(size_t p) const { return p < text.size() ? static_cast<unsigned char>(text[p]) : 0; }
    void write(size_t upTo)
    {
        upTo = std::min(upTo, text.size());
        if (upTo > runStart)
            out.resize(upTo - start, static_cast<unsigned char>(state));
    }

    std::string_view text;
    std::vector<unsigned char>& out;
    size_t start;
    size_t end;
    size_t runStart;
};

// The previous line ends with a backslash before its line end.
bool previousLineContinues(std::string_view text, size_t start)
{
    size_t p = start;
    if (p > 0 && text[p - 1] == '\n')
        --p;
    if (p > 0 && text[p - 1] == '\r')
        --p;
    // p < start demands that a line end was stripped, so a start in mid-line gives false. For
    // "#a\" followed by "\r\n" and start 5, p goes down to 3 and text[2] is the backslash.
    return p > 0 && p < start && text[p - 1] == '\\';
}

class Colouriser {
public:
    Colouriser(std::string_view text, const VqsColouriseRange& range, const VqsKeywordLists& keywords,
               bool withinPreprocessor, const VqsStoredStyle& stored, std::vector<unsigned char>& out)
        : sc(text, range.start, range.start + range.length, range.initStyle, out), keywords(keywords),
          withinPreprocessor(withinPreprocessor)
    {
        // Without this, the line start at the range's first byte would end a preprocessor line
        // that a backslash carries on.
        continuationLine = sc.state == Preprocessor && range.start > 0 && previousLineContinues(text, range.start);
        // Walks back over space and comments, so the styles before the range must be valid. Just
        // an operator is kept, because the regex rule asks for '(', '=' or ',' and treats anything
        // else alike.
        if (range.start > 0) {
            size_t p = range.start - 1;
            while (p > 0 && isSpaceLike(stored(p)))
                --p;
            if (stored(p) == Operator)
                chPrevNonWhite = static_cast<unsigned char>(text[p]);
        }
    }

    void run()
    {
        for (; sc.more(); sc.forward()) {
            if (sc.atLineStart()) {
                lastWordWasUUID = false;
                // Starts a new run in the same state, so an unclosed string continued by a
                // backslash has just its last line turned into StringEol.
                if (sc.state == String)
                    sc.setState(String);
            }
            // The line end is stepped over without the rules seeing it, so a string goes on.
            // Preprocessor is the one state that asks continuationLine; a line comment ends at the
            // next line regardless.
            if (sc.ch() == '\\' && (sc.chNext() == '\n' || sc.chNext() == '\r')) {
                sc.forward();
                if (sc.ch() == '\r' && sc.chNext() == '\n')
                    sc.forward();
                continuationLine = true;
                continue;
            }
            // Closing comes first, so one byte can end a token and open the next, as '+' does in
            // "a+b".
            endRules();
            if (sc.state == Default)
                entryRules();
            // Set after the rules, because the regex test must see the character before this one.
            if (!isSpace(sc.ch()) && !isSpaceLike(sc.state))
                chPrevNonWhite = sc.ch();
            continuationLine = false;
        }
        sc.complete();
    }

private:
    void endRules()
    {
        switch (sc.state) {
        case Comment:
            if (sc.match("*/")) {
                sc.forward();
                sc.forwardSetState(Default);
            }
            break;
        case CommentLine:
        case StringEol:
            if (sc.atLineStart())
                sc.setState(Default);
            break;
        case CommentDoc:
            if (sc.match("*/")) {
                sc.forward();
                sc.forwardSetState(Default);
            } else {
                docKeywordStart(CommentDoc, isSpace(sc.chPrev()) || sc.chPrev() == '*');
            }
            break;
        case CommentLineDoc:
            if (sc.atLineStart())
                sc.setState(Default);
            else
                docKeywordStart(CommentLineDoc, isSpace(sc.chPrev()) || sc.chPrev() == '/' || sc.chPrev() == '!');
            break;
        case Number:
            if (!isWordChar(sc.ch()))
                sc.setState(Default);
            break;
        case String:
            quoted('"');
            break;
        case Character:
            quoted('\'');
            break;
        case Uuid:
            if (sc.ch() == '\r' || sc.ch() == '\n' || sc.ch() == ')')
                sc.setState(Default);
            break;
        case Preprocessor:
            // No rule opens this state; it comes in through the initial style. A line start ends
            // it unless the line before continued; otherwise withinPreprocessor chooses whether
            // the first space or a comment does.
            if (sc.atLineStart() && !continuationLine)
                sc.setState(Default);
            else if (withinPreprocessor ? isSpace(sc.ch()) : (sc.match("/*") || sc.match("//")))
                sc.setState(Default);
            break;
        case Operator:
            sc.setState(Default);
            break;
        case Identifier:
            // The dot ends a word here, so obj.name is looked up as two words. classifyWord must
            // run before setState writes the run.
            if (!isWordChar(sc.ch()) || sc.ch() == '.') {
                classifyWord();
                sc.setState(Default);
            }
            break;
        case Verbatim:
            if (sc.ch() == '"') {
                if (sc.chNext() == '"')
                    sc.forward();
                else
                    sc.forwardSetState(Default);
            }
            break;
        case Regex:
            if (sc.atLineStart()) {
                sc.setState(Default);
            } else if (sc.ch() == '/') {
                sc.forward();
                while (sc.ch() >= 'a' && sc.ch() <= 'z')
                    sc.forward();
                sc.setState(Default);
            } else if (sc.ch() == '\\' && (sc.chNext() == '\\' || sc.chNext() == '/')) {
                sc.forward();
            }
            break;
        case CommentDocKeyword:
            docKeywordEnd();
            break;
        default:
            break;
        }
    }

    void quoted(int quote)
    {
        if (sc.atLineEnd()) {
            // The open run is recoloured as unclosed, and endRules leaves StringEol at the next
            // line start.
            sc.changeState(StringEol);
        } else if (sc.ch() == '\\') {
            if (sc.chNext() == '"' || sc.chNext() == '\'' || sc.chNext() == '\\')
                sc.forward();
        } else if (sc.ch() == quote) {
            sc.forwardSetState(Default);
        }
    }

    void docKeywordStart(int comment, bool afterSeparator)
    {
        if ((sc.ch() == '@' || sc.ch() == '\\') && afterSeparator && !isSpace(sc.chNext())) {
            styleBeforeDCKeyword = comment;
            sc.setState(CommentDocKeyword);
        }
    }

    void docKeywordEnd()
    {
        if (styleBeforeDCKeyword == CommentDoc && sc.match("*/")) {
            sc.changeState(CommentDocKeywordError);
            sc.forward();
            sc.forwardSetState(Default);
        } else if (!isDocKeywordChar(sc.ch())) {
            // substr(1) drops the '@' or backslash. The keyword must stand in list 2 and be
            // followed by space: "@param x" can pass, "@param," is an error.
            const std::string_view word = sc.runText(99);
            if (!isSpace(sc.ch()) || !keywords.contains(2, word.substr(1)))
                sc.changeState(CommentDocKeywordError);
            sc.setState(styleBeforeDCKeyword);
        }
    }

    void classifyWord()
    {
        const std::string_view word = sc.runText(999);
        // The lists are asked in the order 0, 1, 3, and the first hit decides, so uuid has its
        // effect only when list 0 holds it.
        if (keywords.contains(0, word)) {
            sc.changeState(Word);
            lastWordWasUUID = word == "uuid";
        } else if (keywords.contains(1, word)) {
            sc.changeState(Word2);
        } else if (keywords.contains(3, word)) {
            sc.changeState(GlobalClass);
        }
    }

    void entryRules()
    {
        const int c = sc.ch();
        // The order of the tests matters: '@' before a quote is verbatim rather than a name, ".5"
        // is a number rather than an operator, and comments come before the regex and operator
        // tests for '/'.
        if (c == '@' && sc.chNext() == '"') {
            sc.setState(Verbatim);
            sc.forward();
        } else if (isDigit(c) || (c == '.' && isDigit(sc.chNext()))) {
            sc.setState(afterUuid(Number));
        } else if (isWordStart(c) || c == '@') {
            sc.setState(afterUuid(Identifier));
        } else if (sc.match("/*")) {
            sc.setState(sc.match("/**") || sc.match("/*!") ? CommentDoc : Comment);
            sc.forward();
        } else if (sc.match("//")) {
            sc.setState((sc.match("///") && !sc.match("////")) || sc.match("//!") ? CommentLineDoc : CommentLine);
        } else if (c == '/' && (chPrevNonWhite == '(' || chPrevNonWhite == '=' || chPrevNonWhite == ',')) {
            // In "x = /ab/" the slash opens a regex, while in "a / b" it follows a name and falls
            // through to the operators.
            sc.setState(Regex);
        } else if (c == '"') {
            sc.setState(String);
        } else if (c == '\'') {
            sc.setState(Character);
        } else if (isOperator(c)) {
            sc.setState(Operator);
        }
    }

    int afterUuid(int otherwise)
    {
        if (!lastWordWasUUID)
            return otherwise;
        // Used up by the first number or name: in uuid(12ab-34) the bytes from 1 up to the ')' are
        // Uuid, and what follows is styled as usual.
        lastWordWasUUID = false;
        return Uuid;
    }

    Walker sc;
    const VqsKeywordLists& keywords;
    const bool withinPreprocessor;
    int chPrevNonWhite = ' ';
    bool lastWordWasUUID = false;
    int styleBeforeDCKeyword = Default;
    bool continuationLine = false;
};

} // namespace

void colouriseVqs(std::string_view text, const VqsColouriseRange& range, const VqsKeywordLists& keywords,
                  bool stylingWithinPreprocessor, const VqsStoredStyle& stored, std::vector<unsigned char>& out)
{
    VqsColouriseRange clamped = range;
    clamped.start = std::min(range.start, text.size());
    // Cut against the rest of the text rather than by adding start and length, which could
    // overflow: with 10 bytes, start 8 and length 5 give 2.
    clamped.length = std::min(range.length, text.size() - clamped.start);
    Colouriser(text, clamped, keywords, stylingWithinPreprocessor, stored, out).run();
}

void colouriseVqs(std::string_view text, const VqsColouriseRange& range, const VqsKeywordLists& keywords,
                  bool stylingWithinPreprocessor, std::vector<unsigned char>& styles)
{
    if (styles.size() < text.size())
        styles.resize(text.size(), Default);
    std::vector<unsigned char> out;
    colouriseVqs(text, range, keywords, stylingWithinPreprocessor, [&styles](size_t p) { return int(styles[p]); },
                 out);
    // out may be longer than the range but ends with the text at the latest, and styles is at
    // least that long.
    std::copy(out.begin(), out.end(), styles.begin() + static_cast<long>(std::min(range.start, text.size())));
}
