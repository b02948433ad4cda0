#pragma once
// What the value layer and the built-in classes need of the interpreter that runs them. The
// interpreter implements this interface; tests use small doubles of it.

#include "omrellib/_btree.h"
#include "omrellib/_vector.h"
#include "vqs/vqslexerpos.h"

namespace Omrel::VQS {

class VqsValue;
class VqsFuncImp;
class VqsRuntimeErrorObserver;

// One operation in progress on one object; both are identities only.
struct RecursionMarker {
    const void* object;
    const void* tag;
    bool operator==(const RecursionMarker& o) const { return object == o.object && tag == o.tag; }
    bool operator<(const RecursionMarker& o) const
    {
        return object != o.object ? object < o.object : tag < o.tag;
    }
};

using RecursionSet = Containers::Set<RecursionMarker>;

class VqsParserBase {
public:
    virtual ~VqsParserBase() = default;

    virtual bool isAnalyseMode() const = 0;
    virtual VqsRuntimeErrorObserver* getObserver() const = 0;
    // Where the current token starts; null position when the parser reads no input.
    virtual VqsLexerPosBase tokenStartPosition() const = 0;
    // Runs a script function: parameters bound to the arguments, the body's return value out.
    virtual VqsValue execFuncCall(VqsFuncImp* func, const Containers::Vector<VqsValue>& args) = 0;
    virtual RecursionSet& recursionSet() = 0;

    // The parser running on the calling thread, or null; error objects take their position from it.
    static VqsParserBase* runningOnThisThread();

    // Makes a parser the running one of this thread for a scope (a run, an analysis pass).
    class RunningScope {
    public:
        explicit RunningScope(VqsParserBase* parser);
        ~RunningScope();
        RunningScope(const RunningScope&) = delete;
        RunningScope& operator=(const RunningScope&) = delete;

    private:
        VqsParserBase* previous;
    };
};

} // namespace Omrel::VQS
