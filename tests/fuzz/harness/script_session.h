#pragma once
// One interpreter over one fuzzed script text, set up as the runner and the editor's analysis set
// theirs up, and the clean-up after it as after every run: when the session ends, no value,
// position, stream or lexer of the script may be left, or the source provider could not let the
// text go.

#include "vqs/vqserrorbase.h"
#include "vqs/vqsinput.h"
#include "vqs/vqsparser.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fuzz {

// The script text of the input bytes as a script file's bytes are read; none when they do not decode.
std::optional<std::wstring> scriptText(std::string_view bytes);

class ScriptSession {
public:
    static const std::wstring fileName;

    ScriptSession(const std::wstring& text, Omrel::VQS::VqsRuntimeErrorObserver& observer);
    ~ScriptSession();
    ScriptSession(const ScriptSession&) = delete;
    ScriptSession& operator=(const ScriptSession&) = delete;

    // Binds the stream to the text and gives it to the parser, whose lexer reads the first token then.
    void bindInput();

    Omrel::VQS::VqsParser& parser() { return *m_Parser; }

private:
    std::unique_ptr<Omrel::VQS::VqsInputStream> m_Stream;
    std::unique_ptr<Omrel::VQS::VqsParser> m_Parser;
};

} // namespace fuzz
