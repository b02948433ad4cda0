#include "vqprogramargs.h"

#include "omrellib/_utf8.h"

#include <cstdio>
#include <string_view>

namespace {

// The bytes as they are where they are UTF-8, each other byte as \xHH; empty when all are UTF-8.
std::string invalidBytesShown(std::string_view bytes)
{
    std::string shown;
    bool invalid = false;
    for (size_t i = 0; i < bytes.size();) {
        if (const size_t length = Omrel::utf8SequenceLength(bytes.substr(i)); length > 0) {
            shown.append(bytes.substr(i, length));
            i += length;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(bytes[i++]));
        shown += escaped;
        invalid = true;
    }
    return invalid ? shown : std::string();
}

} // namespace

ProgramArguments::ProgramArguments(int argc, char** argv) : argc(argc)
{
    for (int i = 0; i < argc; ++i)
        texts.push_back(Omrel::fromUtf8(argv[i]));
    for (std::wstring& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    // The program's own name is not refused: nothing reads it as a name.
    for (int i = 1; i < argc && refused.empty(); ++i)
        if (const std::string shown = invalidBytesShown(argv[i]); !shown.empty())
            refused = "argument " + std::to_string(i) + " is not valid UTF-8: '" + shown + "'";
}
