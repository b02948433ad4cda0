#pragma once
// Runs work on a thread of its own with a small stack, which deep recursion would overflow: a walk
// shows that it needs no recursion without the depth (and time) that the default stack would take.

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <functional>

inline void runOnSmallStack(size_t stackSize, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackSize), 0);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}
