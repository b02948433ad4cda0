#pragma once
// The Math object every Global object carries: a pseudo-random number and three roundings.

#include "vqs/vqsobject.h"

namespace Omrel::VQS {

class VqsMathImp : public VqsObjectImp {
public:
    VqsClassRTI* getClass() const override;

    VqsValue random(VqsParserBase* parser);
    VqsValue round(VqsParserBase* parser, const VqsValue& x);
    VqsValue ceil(VqsParserBase* parser, const VqsValue& x);
    VqsValue floor(VqsParserBase* parser, const VqsValue& x);
};

class VqsMathClass : public VqsObjectClass {
public:
    VqsMathClass();
};

extern VqsMathClass vqsMathClass;

// Seeds the one process-wide generator behind Math.random; safe from any thread.
void vqsSeedRandom(unsigned seed);

} // namespace Omrel::VQS
