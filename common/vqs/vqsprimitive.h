#pragma once
// The classes of the primitive values: Number, Boolean and null. Their methods are class methods
// (they run on a value of the kind); their operator functions give arithmetic and comparison
// their meaning between values of different kinds. The left operand's class decides.

#include "vqs/vqsrti.h"

namespace Omrel::VQS {

class VqsFloatClass : public VqsClassRTI {
public:
    VqsFloatClass();

    static VqsValue constructorFuncImp();
    static VqsValue Number(VqsParserBase* parser, const VqsValue* self, VqsValue value);
    static VqsValue toString(VqsParserBase* parser, const VqsValue* self, VqsValue radix);
    static VqsValue toFixed(VqsParserBase* parser, const VqsValue* self, VqsValue fractionDigits);
    static VqsValue toExponential(VqsParserBase* parser, const VqsValue* self, VqsValue fractionDigits);
};

class VqsBoolClass : public VqsClassRTI {
public:
    VqsBoolClass();

    static VqsValue constructorFuncImp();
    static VqsValue Boolean(VqsParserBase* parser, const VqsValue* self, VqsValue value);
    static VqsValue toString(VqsParserBase* parser, const VqsValue* self);
};

class VqsEmptyClass : public VqsClassRTI {
public:
    VqsEmptyClass();
};

extern VqsEmptyClass vqsEmptyClass;
extern VqsBoolClass vqsBoolClass;
extern VqsFloatClass vqsFloatClass;

void doubleBinArithmOper(VqsRuntimeErrorObserver* observer, VqsValue& left, const VqsValue& right, VqsOperToken token);
void doubleOperCmp(VqsRuntimeErrorObserver* observer, VqsValue& left, const VqsValue& right, VqsOperToken token);
void emptyOperCmp(VqsRuntimeErrorObserver* observer, VqsValue& left, const VqsValue& right, VqsOperToken token);
void intOperCmp(VqsRuntimeErrorObserver* observer, VqsValue& left, const VqsValue& right, VqsOperToken token);

// Loose equality across kinds; a Number or String against another object is a TypeError.
bool abstractEqualityCmp(VqsRuntimeErrorObserver* observer, const VqsValue& left, const VqsValue& right);

} // namespace Omrel::VQS
