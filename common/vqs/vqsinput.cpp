#include "vqs/vqsinput.h"

#include "omrellib/_assert.h"
#include "vqs/vqssourceprovider.h"

#include <algorithm>

namespace Omrel::VQS {

VqsInputStream::VqsInputStream()
{
    m_Str = m_Content.c_str();
    vqsSourceProvider.registerStream(this);
}

// Delegating: when setFileName throws, the destructor runs and takes the stream off the list.
VqsInputStream::VqsInputStream(const std::wstring& fileName) : VqsInputStream()
{
    setFileName(fileName);
}

VqsInputStream::~VqsInputStream()
{
    vqsSourceProvider.unregisterStream(this);
}

void VqsInputStream::setPosition(int _pos)
{
    DBG_ASSERT(_pos<=m_StrSize);
    m_Pos = _pos;
}

std::wstring VqsInputStream::getFileName() const
{
    std::lock_guard lock(m_CS);
    return m_FileName;
}

void VqsInputStream::setContent(const std::wstring& text)
{
    m_Content = text;
    m_Str = m_Content.c_str();
    m_StrSize = static_cast<int>(m_Content.size());
    m_LineIndex.reset();
}

void VqsInputStream::setFileName(const std::wstring& fileName)
{
    std::lock_guard providerLock(vqsSourceProvider.criticalSection());
    std::lock_guard lock(m_CS);
    if (fileName == m_FileName) {
        m_Pos = 0;
        return;
    }
    // Read first: a file that cannot be read leaves the stream as it was.
    const std::wstring text = fileName.empty() ? std::wstring() : vqsSourceProvider.getFileContent(fileName, true);
    m_FileName = fileName;
    setContent(text);
    m_Pos = 0;
}

std::wstring VqsInputStream::getContentRange(const VqsLexerPosBase& fromPos, const VqsLexerPosBase& toPos)
{
    std::lock_guard providerLock(vqsSourceProvider.criticalSection());
    std::lock_guard lock(m_CS);
    DBG_ASSERT(fromPos.getFileName()==toPos.getFileName());
    const std::wstring text = fromPos.getFileName() == m_FileName ? m_Content
                                                                  : vqsSourceProvider.getFileContent(fromPos.getFileName(), true);
    const size_t from = std::min<size_t>(std::max(fromPos.m_Offset, 0), text.size());
    const int count = toPos.m_Offset - fromPos.m_Offset;
    return count < 0 ? text.substr(from) : text.substr(from, count);
}

std::wstring VqsInputStream::pos2descr(int offset)
{
    std::lock_guard lock(m_CS);
    if (!m_LineIndex)
        m_LineIndex = std::make_unique<VqsLineIndex>(m_Content);
    return describeLineColumn(*m_LineIndex, offset);
}

bool VqsInputStream::canChangeContent(int fromPos, int toPos)
{
    std::lock_guard lock(m_CS);
    return m_Pos < fromPos || m_Pos >= toPos;
}

void VqsInputStream::contentChanged(const std::wstring& newText, int fromPos, int toPos, int newLen)
{
    std::lock_guard lock(m_CS);
    setContent(newText);
    if (m_Pos >= toPos)
        m_Pos += newLen - (toPos - fromPos);
    else if (m_Pos >= fromPos)
        m_Pos = fromPos;
}

} // namespace Omrel::VQS
