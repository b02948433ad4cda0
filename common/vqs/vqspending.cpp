/*
 * Builds the error text from the function's name and the pending part, once the analysis case has
 * returned early.
 */
#include "vqs/vqspending.h"

#include "vqs/vqserror.h"
#include "vqs/vqsparserbase.h"

namespace Omrel::VQS {

VqsValue vqsPendingFunction(VqsParserBase* parser, const wchar_t* name, VqsPendingPart part)
{
    // A null parser counts as not analysing, so the call throws.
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
