#include "omrellib/_exception.h"
#include "vqs/vqserrorregister.h"
#include "vqs/vqsincludes.h"
#include "vqs/vqsinput.h"
#include "vqs/vqslexer.h"
#include "vqs/vqssourceprovider.h"

#include <set>

namespace Omrel::VQS {

namespace {

// The names that the file includes by a literal. A file that cannot be read includes nothing:
// the run says why when it comes to it.
std::vector<std::wstring> literalIncludeNames(const std::wstring& file)
{
    std::vector<std::wstring> names;
    // The script reader refuses what is not a regular file within its bound, as the run will.
    const bool cachedBefore = vqsSourceProvider.holdsFileContent(file);
    try {
        VqsInputStream stream(file);
        ErrorRegisterObserver quiet;
        VqsLexer lexer(&stream, &quiet, VqsKeywordCount, VqsKeywords);
        for (VqsLexer::Token token = lexer.getCurToken(); token != VqsLexer::ttEOF; token = lexer.getNextToken()) {
            if (token != VqsLexer::ttINCLUDE || lexer.getNextToken() != VqsLexer::ttSTRING)
                continue;
            std::wstring name = lexer.getStringValue();
            if (lexer.getNextToken() == ';')
                names.push_back(std::move(name));
        }
    } catch (const Exceptions::ExceptionBase&) {
    }
    // The run reads the file as it is when the run comes to it.
    if (!cachedBefore)
        vqsSourceProvider.discardFileContent(file);
    return names;
}

} // namespace

std::vector<std::wstring> literalIncludes(const std::vector<std::wstring>& scripts, const std::wstring& includeFolder)
{
    std::set<std::wstring> seen(scripts.begin(), scripts.end());
    std::vector<std::wstring> pending = scripts;
    std::vector<std::wstring> includes;
    while (!pending.empty()) {
        const std::wstring file = std::move(pending.back());
        pending.pop_back();
        for (const std::wstring& name : literalIncludeNames(file)) {
            std::wstring path = findIncludedFile(name, file, includeFolder);
            if (!path.empty() && seen.insert(path).second) {
                includes.push_back(path);
                pending.push_back(std::move(path));
            }
        }
    }
    return includes;
}

} // namespace Omrel::VQS
