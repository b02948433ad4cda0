#pragma once
// The UIDUtil object every Global object carries: makes and checks UUID texts.

#include "vqs/vqsobject.h"

namespace Omrel::VQS {

class VqsUIDUtilImp : public VqsObjectImp {
public:
    VqsClassRTI* getClass() const override;

    VqsValue createUID(VqsParserBase* parser);
    VqsValue isUID(VqsParserBase* parser, const VqsValue& value);
};

class VqsUIDUtilClass : public VqsObjectClass {
public:
    VqsUIDUtilClass();
};

extern VqsUIDUtilClass vqsUIDUtilClass;

} // namespace Omrel::VQS
