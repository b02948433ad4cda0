/*
 * Reads the agent port from the environment, keeping the default when the variable is unset or
 * refused.
 */
#include "runner/agentport.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

AgentPortSetting readAgentPortSetting()
{
    AgentPortSetting setting;
    const char* text = std::getenv("VANQUIL_AGENT_PORT");
    if (!text)
        return setting;
    const char* end = text + std::strlen(text);
    unsigned long value = 0;
    const auto [stop, failure] = std::from_chars(text, end, value);
    // "3000x" parses as 3000 but stops at the x, so it is refused; an empty value fails in
    // from_chars.
    if (failure != std::errc() || stop != end || value < 1024 || value > 65535) {
        setting.error = std::string("VANQUIL_AGENT_PORT must be a port number from 1024 to 65535, not \"") + text + "\".";
        return setting;
    }
    setting.port = static_cast<unsigned short>(value);
    return setting;
}
