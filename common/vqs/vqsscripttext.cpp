/*
 * Keeps a per-thread pointer to the outermost living scope, through which the free step function
 * charges its steps, so code that builds text needs no scope argument.
 */
#include "vqs/vqsscripttext.h"

#include "vqs/vqserrorbase.h"

namespace Omrel::VQS {

namespace {

thread_local VqsScriptTextScope* installed = nullptr;

} // namespace

VqsScriptTextScope::VqsScriptTextScope(size_t limit) : m_Limit(limit)
{
    if (installed)
        return;
    installed = this;
    m_Installed = true;
}

VqsScriptTextScope::~VqsScriptTextScope()
{
    if (m_Installed)
        installed = nullptr;
}

const VqsScriptTextScope* VqsScriptTextScope::current()
{
    return installed;
}

void VqsScriptTextScope::step(const std::wstring& text)
{
    // The count goes up before the test: with a limit of 3 the fourth step throws, while a text of
    // exactly 3 characters passes.
    if (++m_Steps > m_Limit || text.size() > m_Limit)
        throw VqsException(L"The value is too large to be written as script text (more than " +
                           std::to_wstring(m_Limit) + L" characters or elements)");
}

void vqsScriptTextStep(const std::wstring& text)
{
    if (installed)
        installed->step(text);
}

} // namespace Omrel::VQS
