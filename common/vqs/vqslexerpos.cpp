/*
 * Looks up lines and columns through the source provider and keeps managed positions registered
 * there under their file's name. A position without a file name is not registered.
 */
#include "vqs/vqslexerpos.h"

#include "omrellib/_assert.h"
#include "vqs/vqssourceprovider.h"

namespace Omrel::VQS {

int VqsLexerPosBase::getLineNum() const
{
    int line, column;
    return vqsSourceProvider.lineAndColumn(m_FileName, m_Offset, line, column) ? line : -1;
}

int VqsLexerPosBase::getColNum() const
{
    int line, column;
    return vqsSourceProvider.lineAndColumn(m_FileName, m_Offset, line, column) ? column : -1;
}

VqsLexerPos& VqsLexerPos::operator=(const VqsLexerPosBase& other)
{
    set(other.m_Offset, other.m_FileName);
    return *this;
}

VqsLexerPos& VqsLexerPos::operator=(const VqsLexerPos& other)
{
    set(other.m_Offset, other.m_FileName);
    return *this;
}

VqsLexerPos::~VqsLexerPos()
{
    if (!m_FileName.empty())
        vqsSourceProvider.unregisterLexerPos(this);
}

void VqsLexerPos::set(int offset, const std::wstring& fileName)
{
    // The provider receives only the position itself, so the old name must still be in place when
    // leaving and the new one when joining.
    const bool rename = fileName != m_FileName;
    if (rename && !m_FileName.empty())
        vqsSourceProvider.unregisterLexerPos(this);
    m_Offset = offset;
    if (rename) {
        m_FileName = fileName;
        if (!m_FileName.empty())
            vqsSourceProvider.registerLexerPos(this);
    }
}

// With [5, 8) replaced by 10 characters, 4 stays, 5 to 7 refuse and 8 becomes 15. With apply,
// positions visited before a refusing one have already moved; without it nothing changes.
bool VqsLexerPosSet::adjust(int fromPos, int toPos, int newLen, bool apply)
{
    DBG_ASSERT(fromPos<=toPos);
    const int shift = newLen - (toPos - fromPos);
    for (unsigned i = m_Positions.size(); i-- > 0;) {
        VqsLexerPos* pos = m_Positions[i];
        if (pos->m_Offset < fromPos)
            continue;
        if (pos->m_Offset < toPos)
            return false;
        if (apply)
            pos->m_Offset += shift;
    }
    return true;
}

} // namespace Omrel::VQS
