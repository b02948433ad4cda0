/*
 * Builds a script object holding the four mode texts, which must stay equal to the names in the
 * fileModes table that FileStream.open searches.
 */
#include "vqs/vqsfilemode.h"

#include "vqs/vqsobject.h"

namespace Omrel::VQS {

void createFileModes(VqsComplexValueImp& object)
{
    const VqsValue modes = VqsValue::newComplex(new VqsObjectImp);
    modes.setProperty(nullptr, L"READ", VqsValue(L"read"));
    modes.setProperty(nullptr, L"WRITE", VqsValue(L"write"));
    modes.setProperty(nullptr, L"UPDATE", VqsValue(L"update"));
    modes.setProperty(nullptr, L"APPEND", VqsValue(L"append"));
    object.setProperty(nullptr, L"FileMode", modes);
}

} // namespace Omrel::VQS
