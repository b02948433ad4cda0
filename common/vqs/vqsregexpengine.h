#pragma once
// Patterns in the advanced regular-expression syntax, run by Tcl's engine. Patterns on which the
// engine would loop for ever (vqsregexploop.h) are refused as not compiling.
//
// The engine reads 16-bit units: script text goes to it as UTF-16, so a character beyond U+FFFF
// is a surrogate pair there, and every position it reports is mapped back to the script's
// character positions (a span that starts or ends inside a pair takes in the whole character).
//
// The engine keeps a per-thread cache of recent patterns that shares their compiled form, so a
// compiled pattern matches only on the thread that compiled it. It may be destroyed on any thread:
// one released elsewhere is handed back to its thread and freed there.

#include <memory>
#include <string>
#include <vector>

struct Tcl_Obj;
struct Tcl_RegExp_;

namespace Omrel::VQS {

class VqsRegExpHome;

// Character positions in the subject; both -1 for a group that took no part in the match.
struct VqsRegExpSpan {
    int start;
    int end;
    bool operator==(const VqsRegExpSpan&) const = default;
};

class VqsCompiledRegExp {
public:
    static constexpr int ignoreCase = 1;
    // A newline ends lines: "." and negated brackets skip it, "^" and "$" match beside it.
    static constexpr int newlineSensitive = 2;

    // Starts the engine once for the process; compiling starts it too, but start-up, while no
    // other thread runs, is the safe time, because starting touches the process's locale.
    static void startEngine();

    VqsCompiledRegExp(const std::wstring& pattern, int flags);
    ~VqsCompiledRegExp();
    VqsCompiledRegExp(const VqsCompiledRegExp&) = delete;
    VqsCompiledRegExp& operator=(const VqsCompiledRegExp&) = delete;

    bool isValid() const { return m_RegExp != nullptr; }
    // The engine's reason when the pattern does not compile.
    const std::wstring& error() const { return m_Error; }
    bool ownedByThisThread() const;

    // Searches the subject once. On a match, spans holds the whole match and then every group of
    // the pattern. An engine failure while matching counts as no match.
    bool match(const std::wstring& subject, std::vector<VqsRegExpSpan>& spans) const;

private:
    std::shared_ptr<VqsRegExpHome> m_Home;
    Tcl_Obj* m_Pattern = nullptr; // holds the compiled form
    Tcl_RegExp_* m_RegExp = nullptr;
    std::wstring m_Error;
};

} // namespace Omrel::VQS
