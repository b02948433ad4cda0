#pragma once
// The command line of vqsimapp.

#include <optional>
#include <string>

// The misbehaviours the program can play, for the tests of the system's side.
enum class HostileMode {
    none,
    wrongPreamble,        // opens with a byte other than '#'
    shortFrame,           // answers the first request with a frame whose length is below 8
    longFrame,            // ... with one whose length is above the limit
    truncatedFrame,       // ... with part of a frame, then closes
    malformedReply,       // ... with a 768 whose payload is no AMF3 value
    deepReply,            // ... with a 768 whose value nests far beyond the decoder's limit
    flood,                // sends frames without end once registered, reading nothing
    disconnectMidRequest, // closes as soon as the first request has arrived
    deepClass,            // connects with a class description nested far beyond any real one
    manyClasses,          // connects with tens of thousands of class descriptions
};

struct SimOptions {
    std::string appId = "vqsimapp";
    std::string host = "127.0.0.1";
    unsigned short port = 0;
    int protocolVersion = 5;
    int exitAfter = 0; // 0: never
    bool neverConnect = false;
    int delayMs = 0;
    std::string userFile;
    std::string loaderPage; // started by a browser on the loader page: no application until one is loaded
    HostileMode hostile = HostileMode::none;
    int manyClassesCount = 60000; // the descriptions of --hostile many-classes
    int manyClassesSize = 0;      // bytes each of them takes at least, grown with methods
};

struct ParsedCommandLine {
    std::optional<SimOptions> options; // empty when the program ends at once
    int exitStatus = 0;
    std::string output; // for standard output (--help) or standard error (an error)
};

// Reads the arguments after the program name; the port's default comes from the environment.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv);
