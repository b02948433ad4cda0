/*
 * Keeps a mark in the parser's set while a guard lives; a duplicate throws from the constructor,
 * so no destructor removes the outer mark.
 */
#include "vqs/vqsrecursionguard.h"

#include "vqs/vqserror.h"

namespace Omrel::VQS {

RecursionMarkerCreator::RecursionMarkerCreator(const void* object, const void* operation, VqsParserBase* parser)
    : parser(parser), marker{object, operation}
{
    if (parser && !parser->recursionSet().insert(marker))
        throwVqsError(L"Stack overflow");
}

RecursionMarkerCreator::~RecursionMarkerCreator()
{
    if (parser)
        parser->recursionSet().remove(marker);
}

} // namespace Omrel::VQS
