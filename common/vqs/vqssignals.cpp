/*
 * Gives a thrown script value its exception text in two steps: the base starts empty, and the
 * message follows once the value member, initialised later, can be read.
 */
#include "vqs/vqssignals.h"

#include "vqs/vqserror.h"

namespace Omrel::VQS {

VqsThrowSignal::VqsThrowSignal(VqsParserBase* parser, const VqsValue& thrown, const VqsLexerPosBase& position)
    : VqsExceptionWithPos(L"", position), value(thrown)
{
    const std::wstring text = dynamic_cast<const VqsErrorClass*>(value.getClass())
                                  ? value.getProperty(parser, L"message").toString(parser)
                                  : value.toString(parser);
    setMessage(text.c_str());
}

} // namespace Omrel::VQS
