#pragma once
// The background analysis for a window test, with no collection after a job: what an analysis built
// stays until someone else collects it.

#include "ide/analysethread.h"

#include <cstdlib>

struct KeptAnalysis {
    KeptAnalysis()
    {
        analyseThread.init();
        analyseThread.setRandomSource([] { return 1; });
    }
    ~KeptAnalysis()
    {
        analyseThread.shutdown();
        analyseThread.setRandomSource([] { return std::rand(); });
    }
    KeptAnalysis(const KeptAnalysis&) = delete;
    KeptAnalysis& operator=(const KeptAnalysis&) = delete;
};
