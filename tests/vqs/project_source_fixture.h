#pragma once
// A project for the engine's project-dependent functions, installed for the test's lifetime.

#include "vqs/vqsprojectinfo.h"

namespace vqstest {

class FakeProjectSource : public Omrel::VQS::VqsProjectSource {
public:
    FakeProjectSource() { Omrel::VQS::setVqsProjectSource(this); }
    ~FakeProjectSource() override { Omrel::VQS::setVqsProjectSource(nullptr); }
    FakeProjectSource(const FakeProjectSource&) = delete;
    FakeProjectSource& operator=(const FakeProjectSource&) = delete;

    bool currentProject(Omrel::VQS::VqsProjectOptionsInfo& out) override
    {
        out = options;
        return hasProject;
    }

    bool hasProject = true;
    Omrel::VQS::VqsProjectOptionsInfo options;
};

} // namespace vqstest
