// Writes an XML execution report of N messages (default 100,000) over scripts in nested groups,
// then prints the time it took and the process's peak memory.
//   bench_report_write out.xml [messages]
#include "vqexeclog.h"
#include "vqusrmsg.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.xml [messages]\n", argv[0]);
        return 2;
    }
    // atoi gives 0 for an argument that does not start with a number; the loop then writes nothing
    // and only the closing record goes out.
    const int count = argc > 2 ? std::atoi(argv[2]) : 100000;
    const auto start = std::chrono::steady_clock::now();
    {
        // The writer lives in an inner block, so its destructor runs before the clock is read and
        // its work counts in the time.
        VqLogXmlWriter writer(wxFileName(wxString::FromUTF8(argv[1])), nullptr);
        if (!writer.isOk()) {
            std::fprintf(stderr, "cannot create %s\n", argv[1]);
            return 1;
        }
        VqUserMessage message;
        message.time = Omrel::DateTime::GDateTime(2009, 6, 1, 10, 0, 0, 0);
        constexpr int perScript = 50;
        for (int i = 0; i < count; ++i) {
            // One message object is reused throughout, so the path and script set here stay in
            // force for the next 50 messages.
            if (i % perScript == 0) {
                const int script = i / perScript;
                message.type = umtStartScript;
                // Script 1234 goes to Suite12 (1234 / 100), Part3 (1234 / 10 % 10).
                message.hierarchyPath = wxString::Format(L"//Suite%d//Part%d//s%d.vqs", script / 100, script / 10 % 10, script);
                message.scriptFile = wxFileName(wxString::Format(L"/bench/scripts/s%d.vqs", script));
                message.fileName.clear();
                writer.writeLog(&message);
            }
            // The test for 7 comes first: message 21 is an error though 3 divides it too, 9 is a
            // verification and 10 an action.
            message.type = i % 7 == 0 ? umtError : i % 3 == 0 ? umtVerification : umtAction;
            // The text holds characters that are special in XML.
            message.text = wxString::Format(L"Message %d: clicked <Login> & checked \"status\"", i);
            message.fileName = message.scriptFile.GetFullPath();
            message.line = i % 200;
            message.col = 4;
            message.time.msOfDay += 10;
            writer.writeLog(&message);
        }
        message.type = umtEndProject;
        message.fileName.clear();
        writer.writeLog(&message);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The count leaves out the script starts and the closing record: 100,000 messages come with
    // 2,000 starts. Linux gives ru_maxrss in kilobytes.
    std::printf("wrote %d messages in %.3f s, peak memory %ld KB\n", count, seconds, usage.ru_maxrss);
    return 0;
}
