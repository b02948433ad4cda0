// Answers the update check's request with any bytes, from a server on the loopback address that
// closes the connection after them, and reads the answer as the update check does. An answer taken
// as a 200 reply gives a body that is the input's bytes after its head, in order, within the limit;
// what reads as update information names a build.

#include "harness/fuzz_input.h"
#include "harness/fuzz_startup.h"
#include "support/http_server.h"

#include "ide/vqupdate.h"
#include "ide/vqupdatehttp.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The server closes after its answer, so only a stalled machine makes the reader wait.
constexpr int idleSeconds = 10;

// One server for the process: one for each input would use up the free ports faster than closed
// connections give them back.
HttpServer& server()
{
    static HttpServer server("");
    fuzz::check(server.port != 0, "the server listens");
    return server;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startToolkit();
    const std::string answer(fuzz::bytesOf(data, size));
    // The server holds a connection open when it has nothing to answer.
    if (answer.empty())
        return 0;
    server().setAnswer(answer);
    std::string body;
    const HttpGetResult got = httpGet("127.0.0.1", server().port, "/check?uid=1", VqCheckForUpdate::maxReplyBytes,
                                      [] { return false; }, body, idleSeconds);
    fuzz::check(got != HttpGetResult::stopped, "a check nobody stops is not stopped");
    if (got != HttpGetResult::ok) {
        fuzz::check(body.empty(), "a failed check has no body");
        return 0;
    }
    fuzz::check(answer.rfind("HTTP/1.", 0) == 0, "a reply is an HTTP answer");
    const size_t headEnd = answer.find("\r\n\r\n");
    fuzz::check(headEnd != std::string::npos, "a reply has a whole head");
    fuzz::check(body.size() <= VqCheckForUpdate::maxReplyBytes, "a body is within the limit");
    fuzz::check(answer.compare(headEnd + 4, body.size(), body) == 0, "a body is the bytes after the head");

    VqUpdateInfo info;
    if (VqCheckForUpdate::readUpdateReply(body, &info))
        fuzz::check(body.find("latest_version") != std::string::npos, "update information names its release");
    return 0;
}
