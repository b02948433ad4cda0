/*
 * Keeps one running parser per thread; each scope puts back the one it replaced, so scopes must
 * end in reverse order.
 */
#include "vqs/vqsparserbase.h"

namespace Omrel::VQS {

namespace {
thread_local VqsParserBase* runningParser = nullptr;
}

VqsParserBase* VqsParserBase::runningOnThisThread()
{
    return runningParser;
}

VqsParserBase::RunningScope::RunningScope(VqsParserBase* parser) : previous(runningParser)
{
    runningParser = parser;
}

VqsParserBase::RunningScope::~RunningScope()
{
    runningParser = previous;
}

} // namespace Omrel::VQS
