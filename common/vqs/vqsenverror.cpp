#include "vqs/vqsenverror.h"

#include "omrellib/_debug.h"

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

// There is no runner yet to turn this into a user message: the trace log is the only reader.
void loadEnvError(const std::wstring& path)
{
    DBG_TRACE(L"Cannot load environment file " + path);
}

} // namespace Omrel::VQS
