// The Global object's functions, in their registration order: the one table of what a script can
// call without naming an object. Names with an empty signature get the generated call form.

#include "vqs/vqsglobal.h"

namespace Omrel::VQS {

namespace {

using G = VqsGlobalImp;

// Turns a method of VqsGlobalImp into the address type that the table stores. The parameter pack
// is deduced from the method, so one helper serves methods with no value, one or two values, or a
// whole argument vector. A method fits only if it is non-const, returns VqsValue and takes the
// parser first. That form also settles isEqual, which is overloaded because the class pulls in the
// object's own version: only the overload declared in VqsGlobalImp matches.
template <class... Args>
VqsImpFuncAddr member(VqsValue (G::*function)(VqsParserBase*, Args...))
{
    // The common result type is what lets methods with different parameter lists share one column
    // of the table.
    return VqsClassRTI::impFunction(function);
}

} // namespace

// Each row's argument count has to agree with its method. It is the number of VqsValue parameters
// after the parser, optional ones included: verify counts 2 although its signature shows
// failMessage as optional, and parseInt itself checks for an empty radix. The count -1 goes with
// the methods that take a VqsValueVector, trace and externalCall. The script name is independent
// of the C++ name: "assert" is bound to assert_, since assert is a macro of the standard library.
const std::vector<VqsGlobalFunction>& vqsGlobalFunctions()
{
    // Built on the first call, not at program start. The constructor of vqsGlobalClass, a static
    // object in another source file, needs these rows, and C++ does not fix the order in which
    // static objects of different files are initialized. A table at namespace scope could still be
    // empty at that moment. The language also makes this first construction safe when threads race
    // to it.
    static const std::vector<VqsGlobalFunction> table{
        {L"isPresent", member(&G::isPresent), 1,
         L"Returns true when the component named by the locator is present in the application.",
         L"isPresent(locator)"},
        {L"selectApp", member(&G::selectApp), 1,
         L"Selects the application under test by its application id. Returns true on success.",
         L"selectApp(appId)"},
        {L"isAppConnected", member(&G::isAppConnected), 1,
         L"Returns true when the application with that application id is connected.",
         L"isAppConnected(appId)"},
        {L"trace", member(&G::trace), -1, L"Output argument value to message log", L""},
        {L"isEqual", member(&G::isEqual), 2,
         L"Strict comparison that also compares all sub-components of objects and arrays, unlike "
         L"the == operator. Returns true when the arguments are equal.",
         L""},
        {L"verify", member(&G::verify), 2,
         L"Verifies that the argument is true and logs a passed or failed message.",
         L"verify(argument[,failMessage])"},
        {L"verifyEqual", member(&G::verifyEqual), 2,
         L"Verifies strict deep equality of the two arguments and logs a passed or failed message.",
         L""},
        {L"assert", member(&G::assert_), 2,
         L"Verifies that the argument is true and logs a passed or failed message; a failure aborts "
         L"the script.",
         L"assert(argument[,failMessage])"},
        {L"assertEqual", member(&G::assertEqual), 2,
         L"Verifies strict deep equality of the two arguments and logs a passed or failed message; a "
         L"failure aborts the script.",
         L""},
        {L"getWaitTimeout", member(&G::getWaitTimeout), 0, L"Returns the current waitfor timeout in milliseconds.",
         L""},
        {L"setWaitTimeout", member(&G::setWaitTimeout), 1, L"Sets the waitfor timeout in milliseconds.", L""},
        {L"parseInt", member(&G::parseInt), 2,
         L"Converts a string to an integer in a radix. Leading white space is ignored; the radix is 10 "
         L"by default, 16 after a 0x prefix.",
         L"parseInt(string,radix)"},
        {L"parseFloat", member(&G::parseFloat), 1, L"Converts the string to a number value.", L"parseFloat(string)"},
        {L"isNaN", member(&G::isNaN), 1, L"Returns true when the argument is NaN.", L""},
        {L"isFinite", member(&G::isFinite), 1, L"Returns true when the argument is a finite number.", L""},
        {L"pause", member(&G::pause), 1, L"Pauses the script for a number of milliseconds.", L""},
        {L"fileGetContents", member(&G::fileGetContents), 1, L"Reads a whole UTF-8 file as a string.",
         L"fileGetContents(fileName)"},
        {L"filePutContents", member(&G::filePutContents), 2,
         L"Writes a string to a file in UTF-8, replacing its content. Returns true on success.",
         L"filePutContents(fileName,contents)"},
        {L"setProjectGlobal", member(&G::setProjectGlobal), 2,
         L"Stores a value under a key in the project-global value map, which lives through the whole "
         L"project run, unlike global variables.",
         L"setProjectGlobal(key,value)"},
        {L"getProjectGlobal", member(&G::getProjectGlobal), 1,
         L"Reads the value stored under a key by setProjectGlobal.", L"getProjectGlobal(key)"},
        {L"getTimer", member(&G::getTimer), 0, L"Return the time since startup of the execution in milliseconds.",
         L""},
        {L"openBrowser", member(&G::openBrowser), 2,
         L"Opens a browser on an address or file and returns its Process object. The options combine "
         L"one load type (BR_PROJECT_LOADTYPE, BR_STANDALONE, BR_USELOADER) and one browser "
         L"(BR_VANQUILOPTION, BR_SYSDEFAULT, BR_IE, BR_FIREFOX, BR_CUSTOM).",
         L"openBrowser(urlOrPath[, options]);"},
        {L"closeBrowser", member(&G::closeBrowser), 1,
         L"Kills the given browser process, or else the last browser opened.", L"closeBrowser([browserProcess]);"},
        {L"getEnv", member(&G::getEnv), 1, L"Get environment variable.", L"getEnv(variable)"},
        {L"putEnv", member(&G::putEnv), 2, L"Set environment variable value.", L"putEnv(variable,value)"},
        {L"getSysInfo", member(&G::getSysInfo), 0, L"Get system information object.", L""},
        {L"setErrorMode", member(&G::setErrorMode), 2,
         L"Sets an operation's error mode. The operation is one of OP_ACTION, OP_PROPERTY_ACCESS, "
         L"OP_WAITFOR; the mode one of EM_NOTHROW, EM_THROW_EXCEPTION.",
         L"setErrorMode(operation,errorMode)"},
        {L"externalCall", member(&G::externalCall), -1,
         L"Calls a function through the Flex ExternalInterface.call() of the application under test, "
         L"for example to resize its window.",
         L"externalCall(funcName[,arguments,...])"},
        {L"getProjectOptions", member(&G::getProjectOptions), 0, L"Returns the current project's options.", L""},
        {L"setMaxValueNesting", member(&G::setMaxValueNesting), 1,
         L"Sets how deeply nested a value fetched from the agent may be (5 unless set). Large values "
         L"can make property reads fetch very large object sets.",
         L"setMaxValueNesting(maxNesting)"},
        {L"setExecutionDelay", member(&G::setExecutionDelay), 1,
         L"Sets a delay in milliseconds after every action (0 unless set).", L""},
    };
    // Handing out a reference is valid because the table lives until the program's static objects
    // are destroyed. The rows hold pointers to string literals, so the texts need no owner.
    return table;
}

// Runs once for each VqsGlobalClass constructed, after Object and toString have been unregistered.
// A new global function needs a method in VqsGlobalImp and a row in the table; nothing has to
// change here.
void VqsGlobalClass::registerGlobalFunctions()
{
    // Rows go in from top to bottom, so moving a row changes the registration order. An empty
    // signature is passed on as it stands, as for trace.
    for (const VqsGlobalFunction& function : vqsGlobalFunctions())
        registerImpMethod(function.name, function.function, function.argCount, function.description,
                          function.signature);
}

} // namespace Omrel::VQS
