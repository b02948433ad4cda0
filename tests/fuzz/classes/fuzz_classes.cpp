// Class descriptions received from an agent, stored in a project's class cache that already holds
// whatever the input gives, as the handshake stores them; then the cache read as a project's class
// folder is read when it opens. When the cache read cleanly, reading it again after the store gives
// the classes that the store left in memory, but for those whose element is not a ClassInfo one,
// which a class folder's reading passes over and which serve this session only.
//
// Input: pieces separated by NUL bytes: the cache file (none when empty), then one description each.

#include "harness/fuzz_input.h"
#include "harness/fuzz_startup.h"

#include "omrellib/_utf8.h"
#include "vqs/vqsenv.h"
#include "vqs/vqsrunreport.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace Omrel::VQS;

namespace {

// Counts the errors that reading class descriptions reports.
class ErrorCount : public VqsRunReporter {
public:
    void registerError(const std::wstring&) override { ++errors; }
    void writeAction(const std::wstring&) override {}
    void writeUserMessage(VqsMessageType type, const std::wstring&, const VqsLexerPosUnmanaged*) override
    {
        if (type == vmtError)
            ++errors;
    }
    void statementHook() override {}

    int errors = 0;
};

std::vector<std::string_view> pieces(std::string_view input)
{
    std::vector<std::string_view> parts;
    for (size_t end; (end = input.find('\0')) != std::string_view::npos; input.remove_prefix(end + 1))
        parts.push_back(input.substr(0, end));
    parts.push_back(input);
    return parts;
}

std::vector<std::wstring> projectClassNames()
{
    const VqsEnv::ReadGuard guard(vqsEnv);
    std::vector<std::wstring> names;
    for (VqsEnvClassMap::Iterator it(vqsEnv.projectClasses); !it.atEnd; it++)
        names.push_back(it.key());
    return names;
}

// The names of the received descriptions whose root element is not a ClassInfo one.
std::set<std::wstring> sessionOnlyNames(const Omrel::Containers::Vector<std::wstring>& received)
{
    std::set<std::wstring> names;
    wxLogNull quiet;
    for (const std::wstring& text : received) {
        const std::string bytes = Omrel::toUtf8(text);
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        wxXmlDocument document;
        if (document.Load(stream, wxS("UTF-8")) && document.GetRoot()->GetName() != wxS("ClassInfo"))
            names.insert(document.GetRoot()->GetAttribute(wxS("Name")).ToStdWstring());
    }
    return names;
}

// Every class stored reads back unless it serves the session only. More may come back: the merge
// reads a cache file in the encoding it declares, which the class folder's reading passes over
// unless it is UTF-8.
bool readsBack(const std::vector<std::wstring>& stored, const std::vector<std::wstring>& reread,
               const std::set<std::wstring>& sessionOnly)
{
    const std::set<std::wstring> rereadSet(reread.begin(), reread.end());
    for (const std::wstring& name : stored)
        if (!rereadSet.contains(name) && !sessionOnly.contains(name))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startScriptEngine();
    const std::filesystem::path folder = fuzz::scratchPath("classinfo/x").parent_path();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::vector<std::string_view> parts = pieces(fuzz::bytesOf(data, size));
    if (!parts[0].empty())
        fuzz::writeScratchFile("classinfo/_cachedClassInfo.xml", parts[0]);
    Omrel::Containers::Vector<std::wstring> received;
    for (size_t i = 1; i < parts.size(); ++i)
        received.push_back(Omrel::fromUtf8(parts[i]));

    ErrorCount reported;
    setVqsRunReporter(&reported);
    vqsEnv.reloadProjectCustom(folder.wstring());
    const bool cacheRead = reported.errors == 0;
    vqsEnv.addProjectCustomXMLs(folder.wstring(), received);
    const std::vector<std::wstring> stored = projectClassNames();
    vqsEnv.reloadProjectCustom(folder.wstring());
    setVqsRunReporter(nullptr);
    if (cacheRead)
        fuzz::check(readsBack(stored, projectClassNames(), sessionOnlyNames(received)),
                    "the cache reads back the classes it stored");
    fuzz::check(!std::filesystem::exists(folder / "_cachedClassInfo.xml.tmp"), "nothing is left beside the cache");
    vqsEnv.clearProjectCustom();
    return 0;
}
