/*
 * Decodes input bytes into script text and holds one interpreter over it. The constructor
 * registers the text under a fixed name, bindInput connects stream and parser to it, and the
 * destructor takes it all down. As the name is shared, sessions must follow one another.
 */
#include "harness/script_session.h"

#include "harness/fuzz_input.h"
#include "vqs/vqsdecode.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqssourceprovider.h"
#include "vqs/vqsvalueimp.h"

namespace fuzz {

using namespace Omrel::VQS;

const std::wstring ScriptSession::fileName = L"memory:fuzz.vqs";

std::optional<std::wstring> scriptText(std::string_view bytes)
{
    VqsDecodeResult decoded = decodeScriptBytes(bytes);
    if (!decoded.error.empty())
        return std::nullopt;
    return std::move(decoded.text);
}

ScriptSession::ScriptSession(const std::wstring& text, VqsRuntimeErrorObserver& observer)
{
    vqsSourceProvider.overrideFileContent(fileName, text);
    m_Stream = std::make_unique<VqsInputStream>();
    m_Parser = std::make_unique<VqsParser>(&observer);
}

ScriptSession::~ScriptSession()
{
    // The parser was given a bare pointer to the stream, so it goes first.
    m_Parser.reset();
    m_Stream.reset();
    VqsGlobalImp::cleanGlobalVals();
    vqsComplexValueManager.GC();
    check(vqsSourceProvider.discardFileContent(fileName), "nothing of a script outlives its run");
}

void ScriptSession::bindInput()
{
    m_Stream->setFileName(fileName);
    m_Parser->setInput(m_Stream.get());
}

} // namespace fuzz
