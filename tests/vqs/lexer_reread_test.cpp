// Text read a second time comes from the tokens kept from the first reading: every token must read
// back exactly as scanned, however much text the kept tokens hold.
#include "script_fixture.h"

#include <gtest/gtest.h>

using namespace vqstest;
using L = VqsLexer;

namespace {

struct ReadToken {
    int code;
    int start;
    std::wstring tokenString;
    std::wstring text; // an identifier's, keyword's or string's
    std::wstring comment;
    bool keyword;
    int intValue;
    double floatValue;
    bool operator==(const ReadToken&) const = default;
};

std::vector<ReadToken> readAll(LexedScript& s)
{
    std::vector<ReadToken> out;
    for (int code = s.lexer->setPosition(VqsLexerPosBase(0, s.name)); code != L::ttEOF; code = s.lexer->getNextToken()) {
        const bool hasText = code == L::ttIDENT || code == L::ttSTRING || s.lexer->isKeyword();
        out.push_back({code, s.lexer->getTokenStartPosition().m_Offset, s.lexer->getTokenString(),
                       hasText ? s.lexer->getStringValue() : L"", s.lexer->getLastComment(), s.lexer->isKeyword(),
                       code == L::ttINT ? s.lexer->getIntValue() : 0, code == L::ttFLOAT ? s.lexer->getFloatValue() : 0.0});
    }
    return out;
}

TEST(LexerReread, TokensReadAgainAreTheScannedOnes)
{
    // Many short texts and a few long ones, so that the kept texts span several blocks, and one text
    // longer than any block; strings whose value differs from their literal; empty and long comments.
    std::wstring text = L"/* " + std::wstring(20000, L'c') + L" */ var first = '';\n";
    for (int i = 0; i < 3000; ++i) {
        text += L"// note " + std::to_wstring(i) + L"\nif (name" + std::to_wstring(i) + L" >= " + std::to_wstring(i) +
                L") s = \"a\\tb" + std::to_wstring(i) + L"\" + 'x' + " + std::to_wstring(i) + L".5;\n";
        if (i % 500 == 0)
            text += L"/**/ t = '" + std::wstring(4000, static_cast<wchar_t>(L'a' + i / 500)) + L"';\n";
    }
    LexedScript s(text);
    const std::vector<ReadToken> scanned = readAll(s);
    ASSERT_TRUE(s.errors().empty());
    ASSERT_GT(scanned.size(), 3000u * 14);
    EXPECT_EQ(scanned.front().comment, L" " + std::wstring(20000, L'c') + L" ");
    EXPECT_EQ(scanned[3].text, L"");
    const std::vector<ReadToken> reread = readAll(s);
    ASSERT_EQ(reread.size(), scanned.size());
    for (size_t i = 0; i < scanned.size(); ++i)
        ASSERT_EQ(reread[i], scanned[i]) << "token " << i << " at " << scanned[i].start;
}

} // namespace
