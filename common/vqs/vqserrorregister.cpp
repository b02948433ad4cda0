#include "vqs/vqserrorregister.h"

#include "vqs/vqslexer.h"

namespace Omrel::VQS {

void ErrorRegisterObserver::SyntaxError(const wchar_t* text)
{
    record(1, text);
}

void ErrorRegisterObserver::Warning(const wchar_t* text)
{
    record(0, text);
}

void ErrorRegisterObserver::record(int32_t kind, const wchar_t* text)
{
    if (static_cast<int>(m_Errors.size()) >= maxEntries)
        return;
    SyntaxErrorElem entry{kind, {}, {}, text ? text : L""};
    if (m_Lexer) {
        entry.tokenStart = m_Lexer->getTokenStartPosition();
        m_Lexer->getPosition(entry.readPos);
    }
    // The last entry there is room for says that more were left out.
    if (static_cast<int>(m_Errors.size()) == maxEntries - 1)
        entry.message = L"Too many errors or warnings";
    m_Errors.push_back(entry);
}

} // namespace Omrel::VQS
