#pragma once
// The editor's background analysis: one worker thread runs the script engine's analysis pass on the
// newest request (script name and caret) and announces the end of each finished job with an event.

#include "vqs/vqsanalyse.h"
#include "vqs/vqserrorregister.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>
#include <wx/event.h>

#include <functional>
#include <mutex>
#include <string>

namespace Omrel::VQS {
class VqsInputStream;
class VqsParser;
} // namespace Omrel::VQS

// A thread event: the toolkit's event for posting from a worker, and one a wxBase target can make.
wxDECLARE_EVENT(VQ_ANALYSE_END_EVT, wxThreadEvent);

class AnalyseThread {
public:
    struct Results : Omrel::VQS::VqsAnalyseStruct {
        std::wstring scriptName;
        Omrel::Containers::Vector<Omrel::VQS::SyntaxErrorElem> errors;
    };

    AnalyseThread();
    ~AnalyseThread();
    AnalyseThread(const AnalyseThread&) = delete;
    AnalyseThread& operator=(const AnalyseThread&) = delete;

    void init();
    // False, changing nothing, before init and unless the runner is in a state in which no script executes.
    bool start(const wchar_t* scriptName, int caretPos);
    void terminate();
    void wait();
    // Null while a job is waiting or running; otherwise valid until the caller's next start.
    Results* getResults();
    void shutdown();

    // Whether a job is waiting or running, read under the job lock.
    bool isBusy();

    // Where the end of a finished job is posted, with the given id; null posts nothing. Set under the
    // lock the worker posts under, so that a handler cleared here is never posted to afterwards.
    void setEndHandler(wxEvtHandler* handler, int id);
    // The draw that decides a collection after a finished job (one in ten); std::rand by default.
    void setRandomSource(std::function<int()> source);
    // What a collection does; the script values' garbage collector by default.
    void setCollector(std::function<void()> collect);

private:
    void doThreadFunc();
    void doAnalyse();
    void resetResultFields();
    void postEnd();
    void collectNowAndThen();

    bool busy = false;
    boost::mutex jobMutex;
    boost::condition_variable jobCondition;
    boost::recursive_mutex resultsMutex;
    boost::thread* thread = nullptr;
    Omrel::VQS::ErrorRegisterObserver errorObserver;
    Omrel::VQS::VqsInputStream* inputStream = nullptr;
    Omrel::VQS::VqsParser* parser = nullptr;
    wchar_t* scriptName = nullptr;
    Results* results = nullptr;

    std::mutex handlerMutex;
    wxEvtHandler* endHandler = nullptr;  // guarded by handlerMutex
    int endEventId = wxID_ANY;           // guarded by handlerMutex
    std::function<int()> randomSource;
    std::function<void()> collector;
};

extern AnalyseThread analyseThread;
