/*
 * Turns the command line into a SimOptions, or into a text and a number when there is nothing to
 * run: 0 with the help, 2 with an error. parseCommandLine goes through the arguments once from
 * left to right and stops at the first problem. Names are checked against valueOptions before a
 * value is taken, numbers go through readNumber with a range for each option, and the port falls
 * back to the agent port setting only after the loop, when it is known that none was given.
 */
#include "simoptions.h"

#include "runner/agentport.h"

#include <charconv>
#include <cstring>
#include <map>
#include <set>

namespace {

// The defaults and mode names in this text are written out by hand. A change to a default, to
// hostileModes or to the options has to be repeated here.
const char* const usage =
    "Usage: vqsimapp [options]\n"
    "A simulated application under test: connects to the agent port and answers as an application with\n"
    "its agent inside, showing a login form.\n"
    "  --app-id ID             application id sent when connecting (default vqsimapp)\n"
    "  --host HOST             address of the agent server (default 127.0.0.1)\n"
    "  --port N                agent port (default VANQUIL_AGENT_PORT, else 2178)\n"
    "  --protocol-version N    protocol version sent when connecting (default 5)\n"
    "  --exit-after N          exit, closing the connection, when the Nth request of a script arrives\n"
    "                          (a call, property read, global method, external call or agent option)\n"
    "  --never-connect         stay alive without connecting, until killed or 120 s pass\n"
    "  --delay-ms N            wait N ms before each answer\n"
    "  --user FILE             actions of a simulated user, played while recording is on\n"
    "  --loader-page URL       start as the loader page a browser opened: the login form comes when\n"
    "                          the system names the application to load\n"
    "  --hostile MODE          misbehave: wrong-preamble, short-frame, long-frame, truncated-frame,\n"
    "                          malformed-reply, deep-reply, flood, disconnect-mid-request (at the\n"
    "                          first request); deep-class, many-classes (in the connect message)\n"
    "  --class-count N         class descriptions that many-classes sends (default 60000)\n"
    "  --class-size BYTES      methods added to each of them until it is that long (default none)\n"
    "  --help                  this text\n"
    "\n"
    "The --user file holds one step a line; blank lines and lines that begin with # are skipped:\n"
    "  record on | record off               ask Vanquil to start or stop recording\n"
    "  action PATH METHOD [ARG ...]         act on a component as a user would\n"
    "  verify PATH PROPERTY [PROPERTY ...]  check properties of a component\n"
    "  tabular PATH [FIRST LAST]            check the rows of a grid, all or a range of them\n"
    "PATH names a component by automation names from the form down: Login/userName, Login/password,\n"
    "Login/Login (the button), Login/status, Login/users (a grid), Login/roles (a list). An ARG is a\n"
    "\"quoted text\" (with \\\" and \\\\), a number, true, false or null. Steps are played while recording\n"
    "is on: without a \"record on\" step the user waits until Vanquil starts recording.\n";

// HostileMode::none has no name here, so it cannot be asked for on the command line; leaving out
// --hostile is the way to leave the mode as SimOptions sets it.
const std::map<std::string, HostileMode> hostileModes = {
    {"wrong-preamble", HostileMode::wrongPreamble},
    {"short-frame", HostileMode::shortFrame},
    {"long-frame", HostileMode::longFrame},
    {"truncated-frame", HostileMode::truncatedFrame},
    {"malformed-reply", HostileMode::malformedReply},
    {"deep-reply", HostileMode::deepReply},
    {"flood", HostileMode::flood},
    {"disconnect-mid-request", HostileMode::disconnectMidRequest},
    {"deep-class", HostileMode::deepClass},
    {"many-classes", HostileMode::manyClasses},
};

// The options that take the next argument as their value. Each name needs its own branch in
// parseCommandLine, except --hostile, which is the final else: a name added here without a branch
// would have its value looked up as a hostile mode.
const std::set<std::string> valueOptions = {"--app-id", "--host", "--port", "--protocol-version", "--exit-after",
                                            "--delay-ms", "--user", "--hostile", "--loader-page", "--class-count",
                                            "--class-size"};

ParsedCommandLine failure(const std::string& message)
{
    return {std::nullopt, 2, "vqsimapp: " + message + "\nTry 'vqsimapp --help'.\n"};
}

// Accepts text only if the whole of it is a decimal number within low and high, both included.
// "12x" fails because parsing stops before the end, and "+5", " 5" and an empty text fail because
// from_chars takes none of them. A number too big for int gives an error, but one that is merely
// out of range has already been stored in value, so callers must not use value after false.
bool readNumber(const std::string& text, int low, int high, int& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && !text.empty() && value >= low && value <= high;
}

} // namespace

// Expects the arguments without the program's name: the loop starts at 0, and a program name there
// would be refused as an unexpected argument. An option given twice keeps its last value.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv)
{
    SimOptions options;
    // An error in this setting is held back until the loop is done, so that an explicit --port
    // still works when the setting is bad.
    const AgentPortSetting portSetting = readAgentPortSetting();
    bool portGiven = false;
    for (int i = 0; i < argc; ++i) {
        const std::string name = argv[i];
        // Help wins over whatever follows it, but a mistake further left is reported first.
        if (name == "--help")
            return {std::nullopt, 0, usage};
        // This option takes no value and is not in valueOptions, so it has to be handled before
        // that check or it would be refused as unknown.
        if (name == "--never-connect") {
            options.neverConnect = true;
            continue;
        }
        if (name.rfind("--", 0) != 0)
            return failure("unexpected argument '" + name + "'");
        if (!valueOptions.contains(name))
            return failure("unknown option '" + name + "'");
        if (i + 1 >= argc)
            return failure("option '" + name + "' needs a value");
        // The next argument is taken as it is, even if it looks like an option: "--app-id --help"
        // sets the id to "--help" and shows no help. The increment makes the loop skip the value.
        const std::string value = argv[++i];
        int number = 0;
        if (name == "--app-id") {
            options.appId = value;
        } else if (name == "--host") {
            options.host = value;
        } else if (name == "--user") {
            options.userFile = value;
        } else if (name == "--loader-page") {
            options.loaderPage = value;
        } else if (name == "--port") {
            if (!readNumber(value, 1, 65535, number))
                return failure("--port must be a port number from 1 to 65535, not '" + value + "'");
            // The range check on the int comes first, so the narrowing to unsigned short loses
            // nothing.
            options.port = static_cast<unsigned short>(number);
            portGiven = true;
        } else if (name == "--protocol-version") {
            // The bounds are -2^28 and 2^28 - 1, the range of a signed number of 29 bits. Negative
            // versions are let through.
            if (!readNumber(value, -268435456, 268435455, options.protocolVersion))
                return failure("--protocol-version must be a whole number, not '" + value + "'");
        } else if (name == "--exit-after") {
            if (!readNumber(value, 1, 1 << 30, options.exitAfter))
                return failure("--exit-after must be a number from 1 up, not '" + value + "'");
        } else if (name == "--delay-ms") {
            if (!readNumber(value, 0, 3600000, options.delayMs))
                return failure("--delay-ms must be a number of milliseconds from 0 to 3600000, not '" + value + "'");
        } else if (name == "--class-count") {
            if (!readNumber(value, 0, 1000000, options.manyClassesCount))
                return failure("--class-count must be a number from 0 to 1000000, not '" + value + "'");
        } else if (name == "--class-size") {
            // 64 << 20 is the 67108864 that the message spells out; the two must change together.
            if (!readNumber(value, 0, 64 << 20, options.manyClassesSize))
                return failure("--class-size must be a number of bytes from 0 to 67108864, not '" + value + "'");
        } else {
            // Only --hostile can get here, since the other names in valueOptions have branches
            // above.
            const auto mode = hostileModes.find(value);
            if (mode == hostileModes.end())
                return failure("unknown hostile mode '" + value + "'");
            options.hostile = mode->second;
        }
    }
    // With no --port, a bad port setting ends the parse instead of falling back to some other
    // port.
    if (!portGiven) {
        if (!portSetting.error.empty())
            return failure(portSetting.error);
        options.port = portSetting.port;
    }
    return {options, 0, ""};
}
