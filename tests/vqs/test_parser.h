#pragma once
// A stand-in interpreter for the value layer's calls back into the interpreter.

#include "vqs/vqsfunc.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqsparserbase.h"
#include "vqs/vqsrti.h"
#include "vqs/vqssignals.h"
#include "vqs/vqsstopcheck.h"
#include "vqs/vqsvalue.h"

#include <atomic>
#include <functional>
#include <mutex>

class TestParser : public Omrel::VQS::VqsParserBase {
public:
    TestParser() { observer.m_Parser = this; }

    bool isAnalyseMode() const override { return analyse; }
    Omrel::VQS::VqsRuntimeErrorObserver* getObserver() const override
    {
        return const_cast<Omrel::VQS::VqsRuntimeErrorObserver*>(&observer);
    }
    Omrel::VQS::VqsLexerPosBase tokenStartPosition() const override { return position; }
    Omrel::VQS::VqsValue execFuncCall(Omrel::VQS::VqsFuncImp* func, const Omrel::VQS::VqsValueVector& args) override
    {
        ++calls;
        return body ? body(func, args) : Omrel::VQS::VqsValue();
    }
    Omrel::VQS::RecursionSet& recursionSet() override { return recursion; }

    bool analyse = false;
    int calls = 0;
    Omrel::VQS::VqsLexerPosBase position{42, L"script.vqs"};
    std::function<Omrel::VQS::VqsValue(Omrel::VQS::VqsFuncImp*, const Omrel::VQS::VqsValueVector&)> body;
    Omrel::VQS::VqsRuntimeErrorObserver observer;
    Omrel::VQS::RecursionSet recursion;
};

// A stand-in interpreter whose script can be stopped from another thread; it counts its stop tests.
class StoppableParser : public TestParser, public Omrel::VQS::VqsStopCheck {
public:
    void checkExecFlag() override
    {
        ++checks;
        if (stop) {
            ++checksAfterStop;
            throw Omrel::VQS::VqsTerminateException(L"Terminated", position);
        }
    }
    std::atomic<bool> stop{false};
    std::atomic<int> checks{0};
    std::atomic<int> checksAfterStop{0};
};

inline void registerClassesOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { Omrel::VQS::vqsRegisterAllClasses(); });
}

// The script error a call raises: its class name and message; empty when it raises none.
template <class F>
std::wstring scriptErrorOf(F&& call)
{
    try {
        call();
    } catch (const Omrel::VQS::VqsThrowSignal& signal) {
        return signal.value.getClass()->name() + L": " + signal.message;
    }
    return L"";
}
