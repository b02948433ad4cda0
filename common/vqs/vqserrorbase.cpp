#include "vqs/vqserrorbase.h"

#include "omrellib/_utf8.h"
#include "vqs/vqslexer.h"

#include <cstdio>

namespace Omrel::VQS {

void VqsRuntimeErrorObserver::SyntaxError(const wchar_t* text)
{
    throw VqsSyntaxErrorException(text, m_Lexer->getTokenStartPosition());
}

void VqsRuntimeErrorObserver::Warning(const wchar_t* text)
{
    // Standard output stays byte-oriented: the batch console writes UTF-8 to it as well.
    if (std::fputs(toUtf8(text ? text : L"").c_str(), stdout) >= 0)
        std::fputc('\n', stdout);
}

} // namespace Omrel::VQS
