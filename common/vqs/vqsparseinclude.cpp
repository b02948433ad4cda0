// The include statement: another script file run in place.

#include "vqs/vqsparserimp.h"

#include "omrellib/_utf8.h"
#include "vqs/vqsenvironment.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqsincludes.h"
#include "vqs/vqssourceprovider.h"

#include <filesystem>

namespace Omrel::VQS {

namespace {

namespace fs = std::filesystem;

// The name as a normalised path: "~" is the home folder, a relative name lies in folder.
// Empty when a relative name has no folder to lie in.
std::wstring resolveIncludeName(const std::wstring& name, const std::wstring& folder)
{
    // Only a lone "~" or a leading "~/" is expanded: with HOME=/home/u, "~/lib/a" becomes
    // "/home/u" + "/lib/a", while "~x/a" stays a relative name. An unset HOME counts as empty, so
    // "~/a" then becomes "/a".
    std::string path = toUtf8(name);
    if (!path.empty() && path[0] == '~' && (path.size() == 1 || path[1] == '/')) {
        path = toUtf8(vqsReadEnvironment(L"HOME").value_or(L"")) + path.substr(1);
    }
    fs::path p(path);
    if (p.is_relative()) {
        if (folder.empty())
            return std::wstring();
        p = fs::path(toUtf8(folder)) / p;
    }
    // Normalising works on the text alone: "../b" in folder "/s/lib" gives "/s/b" without asking
    // the disk.
    return fromUtf8(p.lexically_normal().string());
}

bool isFile(const std::wstring& path)
{
    // The error_code form makes a failed query answer false instead of throwing.
    std::error_code error;
    return !path.empty() && fs::is_regular_file(fs::path(toUtf8(path)), error);
}

std::wstring folderOf(const std::wstring& file)
{
    return fromUtf8(fs::path(toUtf8(file)).parent_path().string());
}

// The nesting count of included files, kept right however the included file ends.
class IncludeLevel {
public:
    explicit IncludeLevel(int32_t& depth) : depth(depth) { ++depth; }
    ~IncludeLevel() { --depth; }
    IncludeLevel(const IncludeLevel&) = delete;
    IncludeLevel& operator=(const IncludeLevel&) = delete;

private:
    int32_t& depth;
};

} // namespace

std::wstring findIncludedFile(const std::wstring& name, const std::wstring& includingFile,
                              const std::wstring& includeFolder)
{
    // The including file's own folder wins over the include folder; an empty result means neither
    // holds the file.
    const std::wstring beside = resolveIncludeName(name, folderOf(includingFile));
    if (isFile(beside))
        return beside;
    const std::wstring inFolder = includeFolder.empty() ? std::wstring() : resolveIncludeName(name, includeFolder);
    return isFile(inFolder) ? inFolder : std::wstring();
}

// includestmt -> 'include' expr ';'
void VqsParserImp::parseInclude(ParseMode mode)
{
    next();
    VqsValueRef expression;
    // An analysis evaluates the name even in skipped text, because the path is needed to go into
    // the file.
    if (!parseExpression(expression, m_AnalyseMode ? pmExecute : mode)) {
        errorExprExpected();
        return;
    }
    if (mode == pmSkip && !m_AnalyseMode) {
        eatToken(';');
        return;
    }
    const std::wstring name = expression.getValue(this).toString(m_Parser);
    // Taken before the ';' is eaten, so going back here at the end reads that ';' again. It also
    // names the including file for the search.
    const VqsLexerPos returnPos = tokenStart();
    const std::wstring path = findIncludedFile(name, returnPos.getFileName(), m_IncludePath);
    if (path.empty()) {
        if (!m_AnalyseMode)
            giveErrorMsg(L"Cannot find file " + name);
        eatToken(';');
        return;
    }
    if (m_IncludeDepth >= maxIncludeDepth) {
        giveErrorMsg(L"Maximum include nesting reached, possible endless recursion detected");
        return;
    }
    eatToken(';');
    try {
        // Loading the text before the lexer moves means a failed read leaves the lexer in the
        // including file.
        vqsSourceProvider.getFileContent(path, true);
    } catch (const VqsException& e) {
        // Found, but not read: why.
        if (!m_AnalyseMode)
            giveErrorMsg(e.message);
        return;
    }
    m_Lexer->setPosition(VqsLexerPosBase(0, path));
    reportExecStep(mode, VqsParser::skStep);
    {
        IncludeLevel level(m_IncludeDepth);
        VqsValue value;
        while (parseStatement(mode, value) && !m_Returning) {
        }
    }
    // A return leaves the lexer in the included file and m_Returning set for the caller to act on.
    if (m_Returning)
        return;
    // The loop also stops at text that starts no statement, so only the end of the file is a
    // proper finish.
    if (cur() != VqsLexer::ttEOF)
        giveErrorMsg(L"End of file expected");
    m_Lexer->setPosition(returnPos);
    eatToken(';');
}

} // namespace Omrel::VQS
