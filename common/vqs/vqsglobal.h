#pragma once
// The Global object every interpreter owns: its properties are the script's global variables,
// born with NaN, the named constants, the waitfor timeout and the Math, UIDUtil and FileMode
// objects; its class carries the global functions. The error modes, the execution delay, the run's
// start time and the project-global values are shared by every Global object of the process.

#include "omrellib/_btree.h"
#include "omrellib/_datetime.h"
#include "vqs/vqsobject.h"

namespace Omrel::VQS {

enum ErrorModeOperation : int32_t { OP_ACTION = 0, OP_PROPERTY_ACCESS = 1, OP_WAITFOR = 2, OP_COUNT = 3 };
enum ErrorMode : int32_t { EM_NOTHROW = 1, EM_THROW_EXCEPTION = 2 };

struct VqsGlobalProperty {
    const wchar_t* name;
    int32_t value;
};

extern const VqsGlobalProperty globalProperties[];
extern const int globalPropertyCount;

class VqsGlobalImp : public VqsObjectImp {
public:
    static constexpr int defaultWaitTimeoutMs = 30000;

    VqsGlobalImp();

    VqsClassRTI* getClass() const override;
    // A class of the application under test hides a global function or script function of its name.
    bool hasMethod(const std::wstring& name) const override;
    VqsValue callMethod(VqsParserBase* parser, const std::wstring& name, const VqsValueVector& args) override;
    bool getMethodSignature(VqsParserBase* parser, const std::wstring& name, std::wstring& signature,
                            std::wstring& description) const override;

    // The "__wait_timeout" property as found: null when a script deleted it.
    VqsValue getWaitTimeout(VqsParserBase* parser);
    VqsValue setWaitTimeout(VqsParserBase* parser, const VqsValue& ms);

    // The first script of a run: error modes back to EM_NOTHROW, no execution delay, the timer at 0.
    static void startingRun();
    static ErrorMode getErrorMode(ErrorModeOperation operation);

    static ErrorMode errorModes[OP_COUNT];
    static int32_t execDelayMs;
    static DateTime::GDateTime startupTime;
    static Containers::Map<std::wstring, VqsValue> globalVals;
};

class VqsGlobalClass : public VqsObjectClass {
public:
    VqsGlobalClass();
    static VqsValue constructorFuncImp();
};

extern VqsGlobalClass vqsGlobalClass;

} // namespace Omrel::VQS
