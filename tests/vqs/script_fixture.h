#pragma once
// Script texts put into the source provider under names of their own, and lexers over them.

#include "vqs/vqserrorbase.h"
#include "vqs/vqsinput.h"
#include "vqs/vqslexer.h"
#include "vqs/vqssourceprovider.h"

#include <memory>
#include <string>
#include <vector>

namespace vqstest {

using namespace Omrel::VQS;

// A cached text under a fresh name, discarded again when the test is done with it.
inline std::wstring cacheScript(const std::wstring& text)
{
    static int serial = 0;
    std::wstring name = L"memory:script" + std::to_wstring(++serial) + L".vqs";
    vqsSourceProvider.overrideFileContent(name, text);
    return name;
}

// Records errors instead of throwing, so the lexer goes on as it does for the analysis.
class RecordingObserver : public VqsRuntimeErrorObserver {
public:
    struct Error {
        std::wstring text;
        int offset;
    };
    void SyntaxError(const wchar_t* text) override { errors.push_back({text, m_Lexer->getTokenStartPosition().m_Offset}); }
    std::vector<Error> errors;
};

struct Tok {
    int code;
    int start;
    std::wstring text;
};

inline bool operator==(const Tok& a, const Tok& b)
{
    return a.code == b.code && a.start == b.start && a.text == b.text;
}

inline std::ostream& operator<<(std::ostream& os, const Tok& t)
{
    return os << "{" << t.code << ", " << t.start << ", \"" << std::string(t.text.begin(), t.text.end()) << "\"}";
}

// A test-name-safe label of a script text: letters and digits as they are, other characters as
// their code, so that discovered test names are stable and free of list separators.
inline std::string label(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))
            out.push_back(static_cast<char>(c));
        else
            out += "~" + std::to_string(static_cast<int>(c));
        if (out.size() > 40)
            return out + "...";
    }
    return out;
}

// One text, its stream and a lexer with a recording observer (or the default one).
class LexedScript {
public:
    explicit LexedScript(const std::wstring& text, bool recording = true)
        : name(cacheScript(text)), stream(name),
          observer(recording ? new RecordingObserver : new VqsRuntimeErrorObserver),
          lexer(std::make_unique<VqsLexer>(&stream, observer.get(), VqsKeywordCount, VqsKeywords))
    {
    }
    ~LexedScript()
    {
        lexer.reset();
        stream.setFileName(L"");
        vqsSourceProvider.discardFileContent(name);
    }

    // Every token up to and including the end of input.
    std::vector<Tok> all()
    {
        std::vector<Tok> out;
        for (;;) {
            const int code = lexer->getCurToken();
            out.push_back({code, lexer->getTokenStartPosition().m_Offset, code == VqsLexer::ttEOF ? L"" : lexer->getTokenString()});
            if (code == VqsLexer::ttEOF)
                return out;
            lexer->getNextToken();
        }
    }

    std::vector<RecordingObserver::Error>& errors() { return static_cast<RecordingObserver&>(*observer).errors; }

    std::wstring name;
    VqsInputStream stream;
    std::unique_ptr<VqsRuntimeErrorObserver> observer;
    std::unique_ptr<VqsLexer> lexer;
};

} // namespace vqstest
