#include "vqs/vqspending.h"

#include "vqs/vqserror.h"
#include "vqs/vqsparserbase.h"

#include "omrellib/_btree.h"

namespace Omrel::VQS {

namespace {

// Filled while the Global class registers its functions, at start-up; read-only afterwards.
Containers::Set<std::wstring>& pendingNames()
{
    static Containers::Set<std::wstring> names;
    return names;
}

} // namespace

bool vqsGlobalFunctionPending(const std::wstring& name)
{
    return pendingNames().contains(name);
}

void vqsMarkGlobalFunctionPending(const std::wstring& name)
{
    pendingNames().insert(name);
}

VqsValue vqsPendingFunction(VqsParserBase* parser, const wchar_t* name, VqsPendingPart part)
{
    if (parser && parser->isAnalyseMode())
        return VqsValue();
    const wchar_t* waitsFor = L"";
    switch (part) {
    case VqsPendingPart::launcher:
        waitsFor = L"the launcher of the application under test";
        break;
    }
    throwVqsError(std::wstring(name) + L"() is not available in this version: it needs " + waitsFor + L".");
}

} // namespace Omrel::VQS
