/*
 * Gives scripts an object that makes upper-case UUID texts and checks whether a value's text is a
 * UUID. The constructor of the one class object enters both methods by script name, and an
 * instance leads to that object through getClass. No state is kept between calls.
 */
#include "vqs/vqsuidutil.h"

#include "omrellib/_debug.h"
#include "omrellib/_misc.h"

#include <cwctype>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

VqsUIDUtilClass vqsUIDUtilClass;

VqsClassRTI* VqsUIDUtilImp::getClass() const
{
    return &vqsUIDUtilClass;
}

VqsValue VqsUIDUtilImp::createUID(VqsParserBase*)
{
    std::wstring uid = createUuid();
    // towupper changes letters alone, so digits and hyphens stay as createUuid wrote them.
    for (wchar_t& c : uid)
        c = static_cast<wchar_t>(std::towupper(c));
    return VqsValue(uid);
}

VqsValue VqsUIDUtilImp::isUID(VqsParserBase* parser, const VqsValue& value)
{
    // Any kind of value is accepted, since its text is what gets tested: null is checked as the
    // empty text.
    return VqsValue(isUuid(value.toString(parser)));
}

VqsUIDUtilClass::VqsUIDUtilClass()
{
    setName(L"UIDUtil", nullptr);
    description.clear();
    unregisterMethod(L"Object");
    unregisterMethod(L"toString");
    // The number after the method pointer matches the script arguments, the parser not counted: 0
    // here, 1 for isUID.
    registerImpMethod(L"createUID", &VqsUIDUtilImp::createUID, 0,
                      L"Creates a unique identifier (UID) string using current time and random generator. UID is a "
                      L"string in the form \"XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX\" where X is a hex digit. For "
                      L"example:\n"
                      L"<pre name=\"code\" class=\"vqs\">\n"
                      L"var uid = UIDUtil.createUID();\n"
                      L"trace(uid);\n"
                      L"</pre>",
                      L"");
    registerImpMethod(L"isUID", &VqsUIDUtilImp::isUID, 1,
                      L"Checks if the supplied argument is a correctly formatted UID string.", L"");
    constructorFunc = nullptr;
}

} // namespace Omrel::VQS
