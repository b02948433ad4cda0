// Reads a pattern as the regular-expression engine's lexer does and follows how the engine works
// out an empty match of it (vqsregexploop.h).
#include "vqs/vqsregexploop.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string_view>
#include <vector>

namespace Omrel::VQS {

namespace {

constexpr int unbounded = INT_MAX;

bool isDigit(wchar_t c, int base = 10)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0' < base;
    return base == 16 && ((c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'));
}

bool isLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// White space as the expanded syntax skips it.
bool isBlank(wchar_t c)
{
    static constexpr std::wstring_view others = L"\u0085\u00A0\u1680\u180E\u2000\u2001\u2002\u2003\u2004\u2005"
                                                L"\u2006\u2007\u2008\u2009\u200A\u200B\u2028\u2029\u202F\u205F"
                                                L"\u2060\u3000\uFEFF";
    return c == L' ' || (c >= L'\t' && c <= L'\r') || others.find(c) != std::wstring_view::npos;
}

struct Token {
    enum Kind { end, character, constraint, backReference, capturing, nonCapturing, lookahead, close, bar, quantifier };
    Kind kind = end;
    int number = 0; // backReference: the group
    int least = 1;  // quantifier
    int most = 1;   // quantifier
};

Token quantifierToken(int least, int most)
{
    return {Token::quantifier, 0, least, most};
}

// The tokens of the advanced syntax, or of the basic one.
class Lexer {
public:
    Lexer(std::wstring_view pattern, bool basic, bool expanded) : p(pattern), basic(basic), expanded(expanded) {}

    // groupsOpened decides whether "\12" is a back reference or an octal character.
    Token next(int groupsOpened)
    {
        if (!basic)
            return advancedToken(groupsOpened);
        const Token token = basicToken();
        previous = token.kind == Token::capturing ? Previous::open
                   : token.kind == Token::constraint && p[pos - 1] == L'^' ? Previous::caret
                                                                          : Previous::other;
        return token;
    }

private:
    bool at(wchar_t c) const { return pos < p.size() && p[pos] == c; }
    bool ahead(std::wstring_view text) const { return p.substr(pos).substr(0, text.size()) == text; }

    // Blanks and "#" comments to the end of the line, in the expanded syntax.
    void skipBlanks()
    {
        while (expanded && pos < p.size()) {
            if (isBlank(p[pos]))
                ++pos;
            else if (p[pos] == L'#')
                pos = std::min(p.find(L'\n', pos), p.size());
            else
                break;
        }
    }

    void skipDigits(int base, int most)
    {
        for (int i = 0; i < most && pos < p.size() && isDigit(p[pos], base); ++i)
            ++pos;
    }

    // "|", "*", "+", "?", "{m,n}" and the last three with a "?" after them, "(", "(?:", "(?=", "(?!",
    // "(?#...)", ")", "[...]", ".", "^", "$", escapes; anything else is a character.
    Token advancedToken(int groupsOpened)
    {
        for (;;) {
            skipBlanks();
            if (pos == p.size())
                return {Token::end};
            const wchar_t c = p[pos++];
            switch (c) {
            case L'|':
                return {Token::bar};
            case L'*':
                return lazy(quantifierToken(0, unbounded));
            case L'+':
                return lazy(quantifierToken(1, unbounded));
            case L'?':
                return lazy(quantifierToken(0, 1));
            case L'{':
                skipBlanks();
                return pos < p.size() && isDigit(p[pos]) ? lazy(bound(L"}")) : Token{Token::character};
            case L'(':
                if (!at(L'?'))
                    return {Token::capturing};
                ++pos;
                if (at(L'#')) {
                    pos = std::min(p.find(L')', pos), p.size() - 1) + 1;
                    continue;
                }
                if (at(L':') || at(L'=') || at(L'!'))
                    return {p[pos++] == L':' ? Token::nonCapturing : Token::lookahead};
                return {Token::character}; // refused by the engine
            case L')':
                return {Token::close};
            case L'[':
                return bracket(groupsOpened);
            case L'^':
            case L'$':
                return {Token::constraint};
            case L'\\':
                return escape(groupsOpened);
            default:
                return {Token::character};
            }
        }
    }

    // "*", "\{m,n\}", "\(", "\)", "[...]", "^" and "$" where they anchor, "\<", "\>", "\1" to "\9";
    // anything else is a character.
    Token basicToken()
    {
        skipBlanks();
        if (pos == p.size())
            return {Token::end};
        const wchar_t c = p[pos++];
        switch (c) {
        case L'*':
            return previous == Previous::other ? quantifierToken(0, unbounded) : Token{Token::character};
        case L'[':
            return bracket(0);
        case L'^':
            return {previous == Previous::nothing || previous == Previous::open ? Token::constraint : Token::character};
        case L'$':
            skipBlanks();
            return {pos == p.size() || ahead(L"\\)") ? Token::constraint : Token::character};
        case L'\\':
            break;
        default:
            return {Token::character};
        }
        if (pos == p.size())
            return {Token::character}; // refused by the engine
        const wchar_t escaped = p[pos++];
        switch (escaped) {
        case L'{':
            return bound(L"\\}");
        case L'(':
            return {Token::capturing};
        case L')':
            return {Token::close};
        case L'<':
        case L'>':
            return {Token::constraint};
        default:
            if (escaped >= L'1' && escaped <= L'9')
                return {Token::backReference, escaped - L'0'};
            return {Token::character};
        }
    }

    // After an advanced quantifier, "?" makes it non-greedy.
    Token lazy(Token quantifier)
    {
        if (at(L'?'))
            ++pos;
        return quantifier;
    }

    // "m}", "m,}" or "m,n}" after the opening brace; blanks may stand even between digits.
    Token bound(std::wstring_view closing)
    {
        const int least = boundNumber();
        int most = least;
        skipBlanks();
        if (at(L',')) {
            ++pos;
            skipBlanks();
            most = pos < p.size() && isDigit(p[pos]) ? boundNumber() : unbounded;
        }
        skipBlanks();
        if (ahead(closing))
            pos += closing.size();
        return quantifierToken(least, most);
    }

    int boundNumber()
    {
        int number = 0;
        for (skipBlanks(); pos < p.size() && isDigit(p[pos]); skipBlanks())
            number = std::min(number * 10 + (p[pos++] - L'0'), 1000); // counts above 255 are refused
        return number;
    }

    // After "[": a bracket expression, which matches one character, or "[[:<:]]" and "[[:>:]]".
    // A "]" right after the opening bracket belongs to the set; escapes work in the advanced syntax.
    Token bracket(int groupsOpened)
    {
        if (ahead(L"[:<:]]") || ahead(L"[:>:]]")) {
            pos += 6;
            return {Token::constraint};
        }
        if (at(L'^'))
            ++pos;
        if (at(L']'))
            ++pos;
        while (pos < p.size()) {
            const wchar_t c = p[pos++];
            if (c == L']')
                break;
            if (c == L'[' && (at(L'.') || at(L'=') || at(L':'))) {
                const wchar_t closing[] = {p[pos], L']', L'\0'};
                pos = std::min(p.find(closing, pos + 1), p.size() - 2) + 2;
            } else if (c == L'\\' && !basic) {
                escape(groupsOpened);
            }
        }
        return {Token::character};
    }

    // After a backslash in the advanced syntax.
    Token escape(int groupsOpened)
    {
        if (pos == p.size())
            return {Token::character}; // refused by the engine
        const wchar_t c = p[pos++];
        switch (c) {
        case L'A':
        case L'Z':
        case L'm':
        case L'M':
        case L'y':
        case L'Y':
            return {Token::constraint};
        case L'c':
            if (pos < p.size())
                ++pos;
            break;
        case L'u':
            skipDigits(16, 4);
            break;
        case L'U':
            skipDigits(16, 8);
            break;
        case L'x':
            skipDigits(16, 255);
            break;
        case L'0':
            --pos;
            skipDigits(8, 3);
            break;
        default:
            if (c >= L'1' && c <= L'9')
                return numberEscape(groupsOpened);
            break;
        }
        return {Token::character};
    }

    // A back reference when it is one digit or names a group opened before it, else an octal
    // character. The engine keeps the number in 16 bits, so "\65537" refers to group 1.
    Token numberEscape(int groupsOpened)
    {
        const size_t start = --pos;
        unsigned number = 0;
        for (int digits = 0; digits < 255 && pos < p.size() && isDigit(p[pos]); ++digits)
            number = (number * 10 + (p[pos++] - L'0')) & 0xFFFF;
        if (pos - start == 1 || static_cast<int>(number) <= groupsOpened)
            return {Token::backReference, static_cast<int>(number)};
        pos = start;
        skipDigits(8, 3);
        return {Token::character};
    }

    enum class Previous { nothing, open, caret, other };

    const std::wstring_view p;
    const bool basic;
    const bool expanded;
    size_t pos = 0;
    Previous previous = Previous::nothing; // in the basic syntax, where "*", "^" stand for themselves
};

// What the engine makes of a part of the pattern when the part has to match the empty string.
struct Scan {
    bool possible = true; // the quick scan may let it match empty
    bool certain = true;  // ... lets it match empty wherever it stands
};

struct Empty {
    Scan scan;
    bool mayFail = false; // working out the groups may fail on it
};

struct Group {
    Scan scan;        // of its contents, for the back references to it
    bool set = false; // certainly, where the pattern is being read
};

// An atom with its quantifiers: its empty match, the groups that this certainly sets, and the
// groups numbered inside the atom.
struct Atom {
    Empty empty;
    std::vector<int> sets;
    int firstGroup = 1;
    int lastGroup = 0;
    bool backReference = false;    // a back reference without a quantifier yet
    bool hasBackReference = false; // is or holds one
};

// The whole pattern, or a group being read, with the branches read so far and the current one.
struct Alternation {
    Alternation(Token::Kind kind, int number, int firstGroup) : kind(kind), number(number), firstGroup(firstGroup) {}

    Token::Kind kind; // end for the whole pattern
    int number;       // of a capturing group
    int firstGroup;   // groups numbered from here on lie inside
    Scan scan{false, false};
    bool nextTried = true;   // an empty match may still be worked out in the next branch
    bool tryMayFail = false; // a branch tried so far may fail
    bool anyTried = false;
    bool hasBackReference = false;
    std::vector<int> setByEach; // sorted: the groups that every branch tried so far sets
    Empty branch;
    std::vector<int> setInBranch;
};

class EmptyMatchCheck {
public:
    bool mayLoop(Lexer& lexer)
    {
        alternations.emplace_back(Token::end, 0, 1);
        Token token = lexer.next(groupsOpened());
        for (;;) {
            Atom atom;
            switch (token.kind) {
            case Token::end:
                while (alternations.size() > 1)
                    close(); // refused by the engine
                endBranch();
                return alternations.back().scan.possible && failsAfterAll(alternations.back());
            case Token::bar:
                endBranch();
                token = lexer.next(groupsOpened());
                continue;
            case Token::capturing:
            case Token::nonCapturing:
            case Token::lookahead:
                open(token.kind);
                token = lexer.next(groupsOpened());
                continue;
            case Token::quantifier: // nothing to repeat: refused by the engine
                token = lexer.next(groupsOpened());
                continue;
            case Token::close:
                if (alternations.size() > 1)
                    atom = close();
                else
                    atom.empty = {{false, false}, false}; // refused by the engine
                break;
            case Token::character:
                atom.empty = {{false, false}, false};
                break;
            case Token::constraint:
                atom.empty = {{true, false}, false};
                break;
            case Token::backReference:
                atom.empty = token.number < static_cast<int>(groups.size())
                                 ? Empty{groups[token.number].scan, !groups[token.number].set}
                                 : Empty{{false, false}, true};
                atom.backReference = true;
                atom.hasBackReference = true;
                break;
            }
            for (token = lexer.next(groupsOpened()); token.kind == Token::quantifier; token = lexer.next(groupsOpened()))
                repeat(atom, token);
            append(atom);
        }
    }

private:
    int groupsOpened() const { return static_cast<int>(groups.size()) - 1; }

    void open(Token::Kind kind)
    {
        // Parentheses inside a lookahead do not capture.
        if (kind == Token::capturing && lookaheads > 0)
            kind = Token::nonCapturing;
        if (kind == Token::lookahead)
            ++lookaheads;
        if (kind == Token::capturing)
            groups.push_back({{false, false}});
        alternations.emplace_back(kind, groupsOpened(), groupsOpened() + (kind == Token::capturing ? 0 : 1));
    }

    Atom close()
    {
        endBranch();
        Alternation group = std::move(alternations.back());
        alternations.pop_back();
        Atom atom;
        atom.firstGroup = group.firstGroup;
        atom.lastGroup = groupsOpened();
        if (group.kind == Token::lookahead) {
            --lookaheads;
            atom.empty = {{true, false}, false};
            return atom;
        }
        atom.empty = {group.scan, failsAfterAll(group)};
        atom.sets = std::move(group.setByEach);
        atom.hasBackReference = group.hasBackReference;
        if (group.kind == Token::capturing) {
            groups[group.number].scan = group.scan;
            atom.sets.push_back(group.number);
        }
        return atom;
    }

    static bool failsAfterAll(const Alternation& alternation) { return alternation.nextTried && alternation.tryMayFail; }

    void repeat(Atom& atom, const Token& quantifier)
    {
        if (quantifier.most == 0) {
            // "{0}" drops the atom. Its groups are never set, but what the scan makes of a back
            // reference to one of them depends on the group's surroundings.
            for (int group = atom.firstGroup; group <= atom.lastGroup; ++group)
                groups[group].scan = {true, false};
            atom.empty = {};
            atom.sets.clear();
        } else if (quantifier.least == 0) {
            atom.empty.scan = {true, true};
            // An empty match takes no repetition, except of a back reference, which has its
            // quantifier inside.
            if (!atom.backReference) {
                atom.empty.mayFail = false;
                atom.sets.clear();
            }
        } else if (quantifier.least > 1 && atom.hasBackReference && !atom.backReference) {
            // The engine repeats a part that holds a back reference one piece of the match at a
            // time, and an empty match has only one piece.
            atom.empty.mayFail = true;
            atom.sets.clear();
        }
        atom.backReference = false;
    }

    void append(const Atom& atom)
    {
        Alternation& here = alternations.back();
        here.branch.scan.possible = here.branch.scan.possible && atom.empty.scan.possible;
        here.branch.scan.certain = here.branch.scan.certain && atom.empty.scan.certain;
        here.branch.mayFail = here.branch.mayFail || atom.empty.mayFail;
        here.hasBackReference = here.hasBackReference || atom.hasBackReference;
        for (const int group : atom.sets) {
            groups[group].set = true;
            here.setInBranch.push_back(group);
        }
    }

    // The engine takes the first branch that the scan lets match empty, and goes on to the next
    // one only when working out the groups fails in it.
    void endBranch()
    {
        Alternation& here = alternations.back();
        here.scan.possible = here.scan.possible || here.branch.scan.possible;
        here.scan.certain = here.scan.certain || here.branch.scan.certain;
        if (here.nextTried && here.branch.scan.possible) {
            std::sort(here.setInBranch.begin(), here.setInBranch.end());
            if (!here.anyTried) {
                here.setByEach = here.setInBranch;
            } else {
                std::vector<int> both;
                std::set_intersection(here.setByEach.begin(), here.setByEach.end(), here.setInBranch.begin(),
                                      here.setInBranch.end(), std::back_inserter(both));
                here.setByEach = std::move(both);
            }
            here.anyTried = true;
            here.tryMayFail = here.tryMayFail || here.branch.mayFail;
            here.nextTried = !here.branch.scan.certain || here.branch.mayFail;
        }
        for (const int group : here.setInBranch)
            groups[group].set = false;
        here.branch = {};
        here.setInBranch.clear();
    }

    std::vector<Alternation> alternations;
    // By number; no group is numbered 0, which "\0" and "\65536" name. A group is set where the
    // current branch of an open alternation set it.
    std::vector<Group> groups = std::vector<Group>(1);
    int lookaheads = 0;
};

} // namespace

bool vqsRegExpMayLoop(const std::wstring& pattern)
{
    std::wstring_view p = pattern;
    if (p.substr(0, 4) == L"***=")
        return false; // a literal string
    if (p.substr(0, 4) == L"***:")
        p.remove_prefix(4);
    // Embedded options: b selects the basic syntax, e the extended one, which has no back
    // references, q a literal string; x allows blanks and comments, t no longer.
    bool basic = false;
    bool extended = false;
    bool literal = false;
    bool expanded = false;
    if (p.substr(0, 2) == L"(?" && p.size() > 2 && isLetter(p[2])) {
        size_t i = 2;
        for (; i < p.size() && isLetter(p[i]); ++i) {
            const wchar_t option = p[i];
            if (option == L'b' || option == L'e' || option == L'q') {
                basic = option != L'e';
                extended = option == L'e';
                literal = option == L'q';
            }
            if (option == L'x' || option == L't')
                expanded = option == L'x';
        }
        p.remove_prefix(std::min(i + 1, p.size()));
    }
    if (extended || literal)
        return false;
    Lexer lexer(p, basic, expanded);
    return EmptyMatchCheck().mayLoop(lexer);
}

} // namespace Omrel::VQS
