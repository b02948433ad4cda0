#pragma once

#include "vqs/vqsparserbase.h"

namespace Omrel::VQS {

// Marks one operation on one object as in progress for its lifetime; meeting the mark again (an
// array that contains itself) raises the script Error "Stack overflow" instead of recursing.
// Without a parser it does nothing.
class RecursionMarkerCreator {
public:
    RecursionMarkerCreator(const void* object, const void* operation, VqsParserBase* parser);
    ~RecursionMarkerCreator();
    RecursionMarkerCreator(const RecursionMarkerCreator&) = delete;
    RecursionMarkerCreator& operator=(const RecursionMarkerCreator&) = delete;

private:
    VqsParserBase* parser;
    RecursionMarker marker;
};

} // namespace Omrel::VQS
