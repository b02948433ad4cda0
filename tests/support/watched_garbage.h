#pragma once
// Garbage that tells when it goes: an object that holds itself, so that only a collection frees it.

#include "vqs/vqsobject.h"

#include <atomic>
#include <functional>
#include <memory>

class WatchedGarbage {
public:
    // onDelete runs inside the collection that deletes the object, before it counts as gone.
    explicit WatchedGarbage(std::function<void()> onDelete = {}) : flag(std::make_shared<std::atomic<bool>>(false))
    {
        const Omrel::VQS::VqsValue object = Omrel::VQS::VqsValue::newComplex(new Watched(flag, std::move(onDelete)));
        object.setProperty(nullptr, L"self", object);
    }

    bool gone() const { return *flag; }

private:
    class Watched : public Omrel::VQS::VqsObjectImp {
    public:
        Watched(std::shared_ptr<std::atomic<bool>> flag, std::function<void()> onDelete)
            : flag(std::move(flag)), onDelete(std::move(onDelete))
        {
        }
        ~Watched() override
        {
            if (onDelete)
                onDelete();
            *flag = true;
        }

    private:
        std::shared_ptr<std::atomic<bool>> flag;
        std::function<void()> onDelete;
    };

    std::shared_ptr<std::atomic<bool>> flag;
};
