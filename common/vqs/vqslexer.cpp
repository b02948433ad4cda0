/*
 * Gives the parser its view of a script's tokens, with the scanning itself left to VqsLexerImp.
 * Construction ties the observer, the source provider and the stream to the lexer and scans the
 * first token, so a current token is there from the start. Later calls go through m_Imp: some move
 * the scan and return the token reached, others read what the last scan left.
 */
#include "vqs/vqslexer.h"

#include "vqs/vqserrorbase.h"
#include "vqs/vqsinput.h"
#include "vqs/vqslexerimp.h"
#include "vqs/vqssourceprovider.h"

namespace Omrel::VQS {

VqsLexer::VqsLexer(VqsInputStream* stream, VqsRuntimeErrorObserver* observer, int keywordCount,
                   const BIKeywordEntry* keywords)
{
    // Set before the first scan below, so the observer already knows its lexer while that scan
    // runs.
    observer->m_Lexer = this;
    m_Imp = std::make_unique<VqsLexerImp>(stream, observer, keywordCount, keywords);
    // Points into m_Imp, so it shows the new token after each scan without being set again.
    m_CurToken = &m_Imp->m_CurToken;
    vqsSourceProvider.registerLexer(this);
    stream->attachLexer();
    try {
        m_Imp->getNextToken();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws; without this the
        // provider would keep a pointer to a lexer that is gone.
        vqsSourceProvider.unregisterLexer(this);
        throw;
    }
}

VqsLexer::~VqsLexer()
{
    vqsSourceProvider.unregisterLexer(this);
    // The stream is still used here, so it must outlive the lexer.
    m_Imp->m_Input->detachLexer();
}

VqsLexer::Token VqsLexer::getNextToken()
{
    return m_Imp->getNextToken();
}

const wchar_t* VqsLexer::getIdentName() const
{
    return m_Imp->text();
}

std::wstring_view VqsLexer::getIdentView() const
{
    return m_Imp->textView();
}

const wchar_t* VqsLexer::getStringValue() const
{
    return m_Imp->text();
}

int VqsLexer::getIntValue() const
{
    return m_Imp->intValue();
}

double VqsLexer::getFloatValue() const
{
    return m_Imp->floatValue();
}

std::wstring VqsLexer::getTokenString() const
{
    return std::wstring(m_Imp->tokenString());
}

const VqsLexerPosBase& VqsLexer::getTokenStartPosition() const
{
    return m_Imp->m_TokenStart;
}

void VqsLexer::getPosition(VqsLexerPos& pos) const
{
    // This is the offset the stream reads next, not the start of the current token, which
    // getTokenStartPosition gives.
    pos.set(m_Imp->m_Input->getPosition(), m_Imp->m_Input->getFileName());
}

void VqsLexer::getPosition(VqsLexerPosUnmanaged& pos) const
{
    pos.m_FileName = m_Imp->m_Input->getFileName();
    pos.m_Offset = m_Imp->m_Input->getPosition();
}

VqsInputStream* VqsLexer::getInputStream() const
{
    return m_Imp->m_Input;
}

std::wstring VqsLexer::getLastComment() const
{
    return std::wstring(m_Imp->lastComment());
}

bool VqsLexer::wasCommentBeforeCurToken() const
{
    return !m_Imp->lastComment().empty();
}

bool VqsLexer::isKeyword() const
{
    return m_Imp->m_IsKeyword;
}

VqsLexer::Token VqsLexer::setPosition(const VqsLexerPosBase& pos)
{
    return m_Imp->setPosition(pos);
}

void VqsLexer::adjustPositionAfterChange(int fromPos, int toPos, int newLen)
{
    m_Imp->adjustPositionAfterChange(fromPos, toPos, newLen);
}

VqsLexer::Token VqsLexer::reset()
{
    return m_Imp->reset();
}

bool VqsLexer::getRegExp(std::wstring& pattern, std::wstring& flags)
{
    return m_Imp->getRegExp(pattern, flags);
}

} // namespace Omrel::VQS
