/*
 * Turns a text file into a list of steps, one line at a time. A line is first cut into words that
 * remember whether they were quoted; its first word then decides how the others fill one step. The
 * first line that fails ends the reading, and the steps appended before it stay in the caller's
 * vector. Paths are stored as they are written, so whether a component exists is left to the
 * caller.
 */
#include "simuser.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

// Splits a line into words; a quoted word keeps its blanks. False for an unterminated quote.
bool splitWords(const std::string& line, std::vector<std::pair<std::string, bool>>& words)
{
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // Quotes count only at the start of a word: a"b c" gives the two words a"b and c".
        if (line[i] != '"') {
            const size_t end = line.find_first_of(" \t\r", i);
            words.emplace_back(line.substr(i, end - i), false);
            i = end == std::string::npos ? line.size() : end;
            continue;
        }
        std::string text;
        for (++i; i < line.size() && line[i] != '"'; ++i) {
            // A backslash takes the next character as it is, so \" does not end the word and \n
            // gives a plain n.
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            text += line[i];
        }
        if (i >= line.size())
            return false;
        ++i;
        words.emplace_back(text, true);
    }
    return true;
}

// Quoted words are text whatever they hold, so "true" in quotes is no boolean. Any unquoted word
// other than true, false and null must be a number to its last character: 12px is refused.
bool argOf(const std::pair<std::string, bool>& word, SimArg& arg)
{
    arg.value = word.first;
    if (word.second) {
        arg.kind = SimArg::Kind::text;
        return true;
    }
    if (word.first == "true" || word.first == "false") {
        arg.kind = SimArg::Kind::boolean;
        arg.flag = word.first == "true";
        return true;
    }
    if (word.first == "null") {
        arg.kind = SimArg::Kind::null;
        arg.value.clear();
        return true;
    }
    char* end = nullptr;
    arg.number = std::strtod(word.first.c_str(), &end);
    arg.kind = SimArg::Kind::number;
    arg.value = formatNumber(arg.number);
    return !word.first.empty() && *end == '\0';
}

// Takes 0 to 999999. The row is set even when the result is false, so it counts only after true.
bool rowOf(const std::string& text, int& row)
{
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    row = static_cast<int>(number);
    return !text.empty() && *end == '\0' && number >= 0 && number < 1000000;
}

// The step a line holds; the reason when it holds none.
std::string readStep(const std::vector<std::pair<std::string, bool>>& words, SimUserStep& step)
{
    const std::string& verb = words[0].first;
    if (verb == "record") {
        if (words.size() != 2 || (words[1].first != "on" && words[1].first != "off"))
            return "'record' takes 'on' or 'off'";
        step.kind = words[1].first == "on" ? SimUserStep::recordOn : SimUserStep::recordOff;
        return "";
    }
    // Only 'record' does without a path, so it is handled above; an unknown verb standing alone is
    // reported here as lacking one.
    if (words.size() < 2)
        return "'" + verb + "' needs the path of a component";
    step.path = words[1].first;
    if (verb == "action") {
        step.kind = SimUserStep::action;
        if (words.size() < 3)
            return "'action' needs a method";
        step.method = words[2].first;
        for (size_t i = 3; i < words.size(); ++i) {
            step.args.emplace_back();
            if (!argOf(words[i], step.args.back()))
                return "'" + words[i].first + "' is no quoted text, number, true, false or null";
        }
        return "";
    }
    if (verb == "verify") {
        step.kind = SimUserStep::verify;
        for (size_t i = 2; i < words.size(); ++i)
            step.names.push_back(words[i].first);
        return step.names.empty() ? "'verify' needs at least one property" : "";
    }
    if (verb == "tabular") {
        step.kind = SimUserStep::tabular;
        if (words.size() == 2)
            return "";
        if (words.size() != 4 || !rowOf(words[2].first, step.fromRow) || !rowOf(words[3].first, step.toRow) ||
            step.fromRow > step.toRow)
            return "'tabular' takes no rows, or a first and a last row number";
        return "";
    }
    return "unknown step '" + verb + "'";
}

} // namespace

bool readUserFile(const std::string& fileName, std::vector<SimUserStep>& steps, std::string& error)
{
    std::ifstream file(fileName);
    if (!file) {
        error = fileName + ": " + std::strerror(errno);
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        std::vector<std::pair<std::string, bool>> words;
        if (!splitWords(line, words)) {
            error = fileName + ":" + std::to_string(number) + ": unterminated quoted text";
            return false;
        }
        // A quoted word that begins with # is no comment and goes on to readStep(), which needs at
        // least one word.
        if (words.empty() || (!words[0].second && words[0].first[0] == '#'))
            continue;
        SimUserStep step;
        step.line = number;
        if (const std::string reason = readStep(words, step); !reason.empty()) {
            error = fileName + ":" + std::to_string(number) + ": " + reason;
            return false;
        }
        steps.push_back(std::move(step));
    }
    // getline() ends the loop at the end of the file and on a read error alike; bad() tells them
    // apart.
    if (file.bad()) {
        error = fileName + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
