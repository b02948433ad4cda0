#pragma once
// A request of the system, read out of its AMF3 payload into plain values the model works with.

#include "vqmessage.h"

#include <optional>
#include <regex>
#include <string>
#include <vector>

// One argument of a call, or an option's value.
struct SimArg {
    enum class Kind { null, number, boolean, text };
    Kind kind = Kind::null;
    double number = 0;
    bool flag = false;
    std::string value; // the text of a text argument; also the text form of the others
};

// What a component's property must hold: a text, or a match of a regular expression.
struct SimMatcher {
    std::string text;
    std::optional<std::regex> pattern;
    bool matches(const std::string& actual) const;
};

// One step of a locator: every named property must match; the index picks among the matches.
struct SimLocatorPart {
    std::vector<std::pair<std::string, SimMatcher>> properties;
    std::optional<int> index;
};

struct SimRequest {
    std::vector<SimLocatorPart> locator;
    std::string name;          // the method, property or option
    std::vector<SimArg> args;  // the call's arguments; for 265 every parameter; for 267 the value
    std::string appUrl;        // 264
};

// Reads the payload of the request; false with the reason when it is not what the command carries.
[[nodiscard]] bool readRequest(const VqMessage& message, SimRequest& request, std::string& error);

std::string formatNumber(double value);
