#pragma once
// The Global object every interpreter owns: its properties are the script's global variables,
// born with NaN, the named constants, the waitfor timeout and the Math, UIDUtil and FileMode
// objects; its class carries the global functions. The error modes, the execution delay, the run's
// start time and the project-global values are shared by every Global object of the process.

#include "omrellib/_btree.h"
#include "omrellib/_datetime.h"
#include "vqs/vqsobject.h"

#include <chrono>
#include <mutex>
#include <vector>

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

    // Per-run settings.
    VqsValue setErrorMode(VqsParserBase* parser, const VqsValue& operation, const VqsValue& errorMode);
    VqsValue getTimer(VqsParserBase* parser);
    VqsValue setExecutionDelay(VqsParserBase* parser, const VqsValue& ms);
    VqsValue pause(VqsParserBase* parser, const VqsValue& ms);

    // Verifications, assertions and the message log.
    VqsValue verify(VqsParserBase* parser, const VqsValue& argument, const VqsValue& failMessage);
    VqsValue assert_(VqsParserBase* parser, const VqsValue& argument, const VqsValue& failMessage);
    VqsValue verifyEqual(VqsParserBase* parser, const VqsValue& actual, const VqsValue& expected);
    VqsValue assertEqual(VqsParserBase* parser, const VqsValue& actual, const VqsValue& expected);
    // The script function; the object's own equality stays as Object has it.
    using VqsObjectImp::isEqual;
    VqsValue isEqual(VqsParserBase* parser, const VqsValue& argument1, const VqsValue& argument2);
    VqsValue trace(VqsParserBase* parser, const VqsValueVector& args);
    VqsValue verifyOrAssertEqual(VqsParserBase* parser, const VqsValue& actual, const VqsValue& expected,
                                 bool isAssert);

    // Numbers from text.
    VqsValue parseInt(VqsParserBase* parser, const VqsValue& text, const VqsValue& radix);
    VqsValue parseFloat(VqsParserBase* parser, const VqsValue& text);
    VqsValue isNaN(VqsParserBase* parser, const VqsValue& value);
    VqsValue isFinite(VqsParserBase* parser, const VqsValue& value);

    // Whole files; relative names lie in the project file's folder.
    VqsValue fileGetContents(VqsParserBase* parser, const VqsValue& fileName);
    VqsValue filePutContents(VqsParserBase* parser, const VqsValue& fileName, const VqsValue& contents);

    // The environment and the system.
    VqsValue getEnv(VqsParserBase* parser, const VqsValue& variable);
    VqsValue putEnv(VqsParserBase* parser, const VqsValue& variable, const VqsValue& value);
    VqsValue getSysInfo(VqsParserBase* parser);

    // The project: its options and the values every script of a run shares.
    VqsValue getProjectOptions(VqsParserBase* parser);
    VqsValue setProjectGlobal(VqsParserBase* parser, const VqsValue& key, const VqsValue& value);
    VqsValue getProjectGlobal(VqsParserBase* parser, const VqsValue& key);

    // The application under test: which connection scripts talk to, and the requests that are
    // not actions on a component.
    VqsValue selectApp(VqsParserBase* parser, const VqsValue& appId);
    VqsValue isAppConnected(VqsParserBase* parser, const VqsValue& appId);
    VqsValue isPresent(VqsParserBase* parser, const VqsValue& locator);
    VqsValue externalCall(VqsParserBase* parser, const VqsValueVector& args);
    VqsValue setMaxValueNesting(VqsParserBase* parser, const VqsValue& maxNesting);

    // Browsers a script opens: the last one is kept under "lastOpenBrowser" among the project globals.
    VqsValue openBrowser(VqsParserBase* parser, const VqsValue& urlOrPath, const VqsValue& options);
    VqsValue closeBrowser(VqsParserBase* parser, const VqsValue& browserProcess);

    // The first script of a run: error modes back to EM_NOTHROW, no execution delay, the timer at 0.
    static void startingRun();
    static ErrorMode getErrorMode(ErrorModeOperation operation);
    // The project-global value map: predefined variables as String values, replacing entries of the same name.
    static void addGlobalVals(const Containers::Map<std::wstring, std::wstring>& names);
    static void cleanGlobalVals();

    static ErrorMode errorModes[OP_COUNT];
    static int32_t execDelayMs;
    static DateTime::GDateTime startupTime;
    // getTimer counts on this monotonic clock: from the program's start until the first run starts.
    static std::chrono::steady_clock::time_point runClockStart;
    // Changed on the main and the script thread, read by the editor's analysis too: every access
    // takes globalValsMutex.
    static Containers::Map<std::wstring, VqsValue> globalVals;
    static std::mutex globalValsMutex;
};

// One row of the Global functions' table, which the Global class registers in its order.
struct VqsGlobalFunction {
    const wchar_t* name;
    VqsImpFuncAddr function;
    int argCount;
    const wchar_t* description;
    const wchar_t* signature; // empty: the generated call form
};

const std::vector<VqsGlobalFunction>& vqsGlobalFunctions();

// The launch request of openBrowser's options: the load type (VqProjectOptions::AppLoadType) and
// the launch kind, each VqsBrowserLauncher's "from the project/preferences" value when not chosen.
struct VqsBrowserChoice {
    int loadType;
    int launchKind;
};
VqsBrowserChoice browserChoiceOf(int32_t options);

// The tail of a verify or assert message: " passed: " or " failed: " and the checked expression's source text.
std::wstring getAssertOrVerifyMsg(VqsParserBase* parser, bool passed, const VqsValue& failMessage);

class VqsGlobalClass : public VqsObjectClass {
public:
    VqsGlobalClass();
    static VqsValue constructorFuncImp();

private:
    void registerGlobalFunctions();
};

extern VqsGlobalClass vqsGlobalClass;

} // namespace Omrel::VQS
