#pragma once
// A script class whose method holds the script thread where no stop request reaches it, as a read
// from a device waiting for data does, until the test lets it go: new Held().hold() waits at the gate
// heldGate points to.

#include "vqs/vqsobject.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

class Gate {
public:
    bool waitUntilHeld()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return held; });
    }
    // From then on, hold() returns at once.
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    void hold()
    {
        std::unique_lock lock(mutex);
        held = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
};

inline Gate* heldGate = nullptr;

class HeldImp : public Omrel::VQS::VqsObjectImp {
public:
    Omrel::VQS::VqsClassRTI* getClass() const override;
    Omrel::VQS::VqsValue Held(Omrel::VQS::VqsParserBase*) { return thisValue(); }
    Omrel::VQS::VqsValue hold(Omrel::VQS::VqsParserBase*)
    {
        heldGate->hold();
        return Omrel::VQS::VqsValue();
    }
};

class HeldClass : public Omrel::VQS::VqsObjectClass {
public:
    HeldClass()
    {
        setName(L"Held", L"object");
        registerImpMethod(L"Held", &HeldImp::Held, 0, L"", L"");
        registerImpMethod(L"hold", &HeldImp::hold, 0, L"", L"");
        constructorFunc = [] { return Omrel::VQS::VqsValue::newComplex(new HeldImp); };
        registerClass();
    }
};

inline HeldClass heldClass;

inline Omrel::VQS::VqsClassRTI* HeldImp::getClass() const
{
    return &heldClass;
}
