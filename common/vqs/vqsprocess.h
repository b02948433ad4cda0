#pragma once
// The script Process: starts a command (optionally with its standard streams on pipes) or attaches
// to a running process, talks to it, watches it end and kills it with everything it started.
// Processes start only on the main thread; from other threads the start goes through a request
// (vqsprocessrequest.h). When a run finishes, `cleanup` kills what scripts left running unless
// they detached it.
//
// One recursive lock, VqsProcessImp::cs, guards the list of objects, the orphan list, the links
// between the two objects and every state change that can race with an end notice. Nobody holds
// it while waiting for the main thread.

#include "omrellib/_debug.h"
#include "omrellib/_vector.h"
#include "vqs/vqsobject.h"
#include "vqs/vqsprocesstreeend.h"

#include <wx/process.h>

#include <atomic>
#include <string>
#include <vector>

class wxInputStream;

namespace Omrel::VQS {

class VqsProcessImp : public VqsObjectImp {
public:
    enum State { stNew = 0, stRunning = 1, stFailed = 2, stTerminated = 3, stKilled = 4 };

    // The toolkit's process object of one VqsProcessImp; it outlives its owner as an orphan while
    // its process runs, and deletes itself when the end notice comes.
    class wxVqsProcess : public wxProcess {
    public:
        explicit wxVqsProcess(VqsProcessImp* owner) : wxProcess(nullptr, -1), vqsProcImp(owner) {}
        void OnTerminate(int pid, int status) override;
        // The owner lets go: the object joins the orphans.
        void detach();

        VqsProcessImp* vqsProcImp;

        static Containers::Vector<wxVqsProcess*> processes;

        // Deletes the orphans still listed at program exit.
        class Cleaner {
        public:
            ~Cleaner();
        };
        static Cleaner cleaner;
    };

    VqsProcessImp();
    ~VqsProcessImp() override;
    VqsClassRTI* getClass() const override;

    // Script methods.
    VqsValue Process(VqsParserBase* parser, const VqsValueVector& args);
    VqsValue kill(VqsParserBase* parser);
    VqsValue write(VqsParserBase* parser, const VqsValue& value);
    VqsValue writeln(VqsParserBase* parser, const VqsValue& value);
    VqsValue read(VqsParserBase* parser);
    VqsValue readError(VqsParserBase* parser);
    VqsValue isRunning(VqsParserBase* parser);
    VqsValue isTerminated(VqsParserBase* parser);
    VqsValue detach(VqsParserBase* parser);
    VqsValue getExitCode(VqsParserBase* parser);

    // Starts the program with its arguments, as the script constructor starts a command; a stop
    // while the start waits for the main thread passes through as the terminate exception.
    void start(VqsParserBase* parser, const std::vector<std::wstring>& args);

    // Ends the process with everything it started, in its group or out of it (as kill); once it has
    // ended, what it left running. The number of processes other than itself that were killed.
    int endGroup();

    // Ends what the auto-killed process of every listed object started, and what was left for
    // endDeferred, and empties the list; the runner calls it when a run finishes.
    static void cleanup();

    // While one lives on a thread, an auto-killed object freed there leaves its process and what it
    // started to endDeferred instead of ending them at once: the end of a script frees its objects so,
    // and the runner ends what they leave once it has taken that end.
    class EndsDeferred {
    public:
        EndsDeferred();
        ~EndsDeferred();
        EndsDeferred(const EndsDeferred&) = delete;
        EndsDeferred& operator=(const EndsDeferred&) = delete;
    };
    static void endDeferred();
    // Whether cleanup kills the process; ending the program at once then kills it too.
    void setAutoKill(bool on);
    // Whether ending the program at once kills the process and what it started, for a process that
    // the run's end kills by other means (the launched application).
    void setEndsWithProgram(bool ends);

    // What the stream holds now, up to maxReadBytes; between chunks the parser's script may be stopped.
    VqsValue readFromStream(wxInputStream* stream, VqsParserBase* parser);
    // What one read takes at most: a process that writes faster than a script reads would otherwise
    // make a single read grow without end. The rest waits in the pipe for the next read.
    static constexpr size_t maxReadBytes = 1024 * 1024;
    int setTerminated(int pid, int status);

    static Debug::RecursiveCriticalSection cs;
    static Containers::Vector<VqsProcessImp*> processImps;

    wxVqsProcess* process = nullptr;
    std::atomic<int> autoKill{1};
    std::atomic<long> pid{0};
    std::atomic<int> exitCode{0};
    std::atomic<int> state{stNew};

private:
    // What a freed object leaves to end.
    struct Left {
        TreeRoot tree;
        long pid = 0;
        int state = stNew;
    };
    static std::vector<Left> deferredEnds; // under cs

    void prepareStart();
    void startArgs(VqsParserBase* parser, const std::vector<std::wstring>& args);
    // Records the tree a start gave (leader 0: nothing started); its pid unless the end notice was
    // recorded first.
    void recordStart(const TreeRoot& started);
    // Kills the running process with its tree; false when it could not be killed. Under cs.
    bool killTree(int& others);
    // Under cs. Kills a running process with its tree; false when it could not be killed.
    static bool killRunning(const TreeRoot& tree, long pid, int& others);
    // Under cs. Ends a running process with its tree, or what an ended one started; the number of
    // processes besides it that were killed.
    static int endLeft(const Left& left, bool& killed);
    void attach(VqsParserBase* parser, long attachPid);
    VqsValue writeText(VqsParserBase* parser, const std::wstring& text);

    // Under cs.
    TreeRoot tree;
};

class VqsProcessClass : public VqsObjectClass {
public:
    VqsProcessClass();
    static VqsValue constructorFuncImp();
};

extern VqsProcessClass vqsProcessClass;

// The process id of a Process value; 0 for the empty value.
long getVqsProcessPid(const VqsValue& value);

} // namespace Omrel::VQS
