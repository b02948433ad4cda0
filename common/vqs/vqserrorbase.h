#pragma once
// The engine's exceptions that scripts cannot catch as objects, and the observer through
// which the lexer and the parser report syntax errors and warnings.

#include "omrellib/_exception.h"
#include "vqs/vqslexerpos.h"

namespace Omrel::VQS {

class VqsLexer;
class VqsParserBase;

// Failures of the engine's own services (a script file that cannot be read, a refused cache change).
class VqsException : public Exceptions::OmrelLibException {
public:
    explicit VqsException(const wchar_t* message) : OmrelLibException(message) {}
    explicit VqsException(std::wstring message) : OmrelLibException(std::move(message)) {}
};

class VqsExceptionWithPos : public VqsException {
public:
    VqsExceptionWithPos(const wchar_t* message, const VqsLexerPosBase& position)
        : VqsException(message), pos(position)
    {
    }

    VqsLexerPosBase pos;
};

// A stop request met at the execution-flag test.
class VqsTerminateException : public VqsExceptionWithPos {
public:
    using VqsExceptionWithPos::VqsExceptionWithPos;
};

class VqsSyntaxErrorException : public VqsExceptionWithPos {
public:
    using VqsExceptionWithPos::VqsExceptionWithPos;
};

// A script that ended on an assertion nobody caught.
class VqsAssertException : public VqsException {
public:
    using VqsException::VqsException;
};

class VqsRuntimeErrorObserver {
public:
    virtual ~VqsRuntimeErrorObserver() = default;

    // The default throws VqsSyntaxErrorException at the start of the reporting lexer's current token.
    virtual void SyntaxError(const wchar_t* text);
    // The default writes the text and a line feed to standard output.
    virtual void Warning(const wchar_t* text);

    VqsLexer* m_Lexer = nullptr;
    VqsParserBase* m_Parser = nullptr;
};

// The interpreter an observer reports for, or null without an observer.
inline VqsParserBase* observerParser(const VqsRuntimeErrorObserver* observer)
{
    return observer ? observer->m_Parser : nullptr;
}

} // namespace Omrel::VQS
