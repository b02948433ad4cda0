#pragma once
// One HTTP/1.0 GET whose connect and reads wait in slices of at most 100 ms, asking between them
// whether to give up, so that a stop never waits for the network.

#include <functional>
#include <string>

enum class HttpGetResult {
    ok,            // a 200 answer; body holds it
    stopped,       // the caller asked to stop
    noConnection,  // no connection, no complete answer head, or an answer other than 200
    tooLong,       // the body is longer than the limit
};

// host is a name or an address; pathAndQuery starts with "/". The waits end after idleSeconds
// without progress.
HttpGetResult httpGet(const std::string& host, unsigned short port, const std::string& pathAndQuery,
                      size_t maxBody, const std::function<bool()>& stopRequested, std::string& body,
                      int idleSeconds = 60);
