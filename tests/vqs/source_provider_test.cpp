// The cache of script texts: reading and decoding files, editor overrides, discards and edits.
#include "support/temp_dir.h"
#include "script_fixture.h"

#include "omrellib/_utf8.h"
#include "vqs/vqsfilebytes.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace vqstest;

namespace {

std::wstring writeFile(const TempDir& dir, const std::string& name, const std::string& bytes)
{
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return Omrel::fromUtf8((dir / name).string());
}

std::string thrownMessage(const std::wstring& file)
{
    try {
        vqsSourceProvider.getFileContent(file, true);
    } catch (const VqsException& e) {
        return Omrel::toUtf8(e.message);
    }
    return "(nothing thrown)";
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::wstring text;
};

TEST(SourceProviderRead, ByteOrderMarksSelectTheEncoding)
{
    TempDir dir;
    const DecodeCase cases[] = {
        {"plain", "a\xC3\xA9\r\nb", L"a\u00e9\r\nb"},
        {"utf8bom", "\xEF\xBB\xBFx\xE2\x82\xAC", L"x\u20ac"},
        {"utf16le", std::string("\xFF\xFE" "a\0\xAC\x20\x3D\xD8\x00\xDE", 10), L"a\u20ac\U0001F600"},
        {"utf16be", std::string("\xFE\xFF\0a\x20\xAC", 6), L"a\u20ac"},
        {"utf32le", std::string("\xFF\xFE\0\0a\0\0\0\x00\xF6\x01\x00", 12), L"a\U0001F600"},
        {"utf32be", std::string("\0\0\xFE\xFF\0\0\0a", 8), L"a"},
        {"empty", "", L""},
        {"bomonly", "\xEF\xBB\xBF", L""},
    };
    for (const DecodeCase& c : cases) {
        const std::wstring file = writeFile(dir, c.name, c.bytes);
        EXPECT_EQ(vqsSourceProvider.getFileContent(file, true), c.text) << c.name;
        EXPECT_TRUE(vqsSourceProvider.discardFileContent(file));
    }
}

TEST(SourceProviderRead, OnlyCachedTextIsHeldAndAskingReadsNothing)
{
    TempDir dir;
    const std::wstring onDisk = writeFile(dir, "disk.vqs", "var a;");
    const std::wstring edited = Omrel::fromUtf8((dir / "edited.vqs").string());
    EXPECT_FALSE(vqsSourceProvider.holdsFileContent(onDisk));
    vqsSourceProvider.getFileContent(onDisk, true);
    EXPECT_TRUE(vqsSourceProvider.holdsFileContent(onDisk));
    vqsSourceProvider.overrideFileContent(edited, L"var b;");
    EXPECT_TRUE(vqsSourceProvider.holdsFileContent(edited));
    EXPECT_TRUE(vqsSourceProvider.discardFileContent(onDisk));
    EXPECT_TRUE(vqsSourceProvider.discardFileContent(edited));
    EXPECT_FALSE(vqsSourceProvider.holdsFileContent(onDisk));
    EXPECT_FALSE(vqsSourceProvider.holdsFileContent(edited));
}

TEST(SourceProviderRead, UndecodableBytesAreAnErrorNamingFileAndReason)
{
    TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"latin1", "caf\xE9;", "invalid UTF-8 at byte 3"},
        {"truncated", "ab\xE2\x82", "invalid UTF-8 at byte 2"},
        {"overlong", "\xC0\xAF", "invalid UTF-8 at byte 0"},
        {"surrogate8", "\xED\xA0\x80", "invalid UTF-8 at byte 0"},
        {"afterbom", "\xEF\xBB\xBFok\xFF", "invalid UTF-8 at byte 5"},
        {"oddutf16", std::string("\xFF\xFE" "a\0b", 5), "invalid UTF-16 at byte 4"},
        {"lonesurrogate", std::string("\xFF\xFE\x00\xDC", 4), "invalid UTF-16 at byte 2"},
        {"bigutf32", std::string("\0\0\xFE\xFF\0\x11\0\0", 8), "invalid UTF-32 at byte 4"},
    };
    for (const auto& c : cases) {
        const std::wstring file = writeFile(dir, c.name, c.bytes);
        EXPECT_EQ(thrownMessage(file), "Cannot read file " + Omrel::toUtf8(file) + ": " + c.reason) << c.name;
        // Nothing was cached: the next request reads the disk again.
        writeFile(dir, c.name, "fixed");
        EXPECT_EQ(vqsSourceProvider.getFileContent(file, true), L"fixed");
        EXPECT_TRUE(vqsSourceProvider.discardFileContent(file));
    }
}

TEST(SourceProviderRead, MissingFileAndFailedReadAreErrors)
{
    TempDir dir;
    const std::wstring missing = Omrel::fromUtf8((dir / "missing.vqs").string());
    EXPECT_EQ(thrownMessage(missing), "Cannot read file " + Omrel::toUtf8(missing));
    writeFile(dir, "missing.vqs", "now here");
    EXPECT_EQ(vqsSourceProvider.getFileContent(missing, true), L"now here");
    EXPECT_TRUE(vqsSourceProvider.discardFileContent(missing));

    // A folder opens but cannot be read: that must not pass as an empty script.
    const std::wstring folder = Omrel::fromUtf8(dir.path.string());
    EXPECT_EQ(thrownMessage(folder), "Cannot read file " + Omrel::toUtf8(folder) + ": Is a directory");
}

TEST(SourceProviderRead, StreamOnAnUnreadableFileKeepsItsBinding)
{
    TempDir dir;
    const std::wstring good = writeFile(dir, "good.vqs", "abc");
    const std::wstring bad = writeFile(dir, "bad.vqs", "\xFF");
    {
        VqsInputStream stream(good);
        stream.getChar();
        EXPECT_THROW(stream.setFileName(bad), VqsException);
        EXPECT_EQ(stream.getFileName(), good);
        EXPECT_EQ(stream.getPosition(), 1);
        EXPECT_EQ(stream.getChar(), 'b');
        EXPECT_THROW(VqsInputStream{bad}, VqsException);
    }
    EXPECT_TRUE(vqsSourceProvider.discardFileContent(good));
}

TEST(SourceProviderOverride, EditorTextStandsInForTheFile)
{
    const std::wstring file = L"memory:override.vqs";
    vqsSourceProvider.overrideFileContent(file, L"first");
    EXPECT_EQ(vqsSourceProvider.getFileContent(file, false), L"first");
    {
        VqsLexerPos kept(VqsLexerPosBase(2, file));
        vqsSourceProvider.overrideFileContent(file, L"first"); // same text: the position set stays
        EXPECT_FALSE(vqsSourceProvider.discardFileContent(file));
        try {
            vqsSourceProvider.overrideFileContent(file, L"second");
            ADD_FAILURE();
        } catch (const VqsException& e) {
            EXPECT_EQ(e.message, L"File content is different from previously read source. Ignoring changes.");
        }
        EXPECT_EQ(vqsSourceProvider.getFileContent(file, false), L"first");
    }
    EXPECT_TRUE(vqsSourceProvider.discardFileContent(file));
    EXPECT_TRUE(vqsSourceProvider.discardFileContent(file)); // not cached: nothing to keep
}

TEST(SourceProviderDiscard, RefusedWhileAStreamOrLexerUsesTheFile)
{
    const std::wstring file = cacheScript(L"a b");
    const std::wstring other = cacheScript(L"c");
    VqsInputStream stream(file);
    EXPECT_FALSE(vqsSourceProvider.discardFileContent(file));
    {
        VqsRuntimeErrorObserver observer;
        VqsLexer lexer(&stream, &observer, VqsKeywordCount, VqsKeywords);
        stream.setFileName(other);
        EXPECT_FALSE(vqsSourceProvider.discardFileContent(other));
    }
    stream.setFileName(L"");
    EXPECT_TRUE(vqsSourceProvider.discardFileContent(file));
    EXPECT_TRUE(vqsSourceProvider.discardFileContent(other));
}

TEST(SourceProviderEdit, StreamsMoveOrRefuse)
{
    const std::wstring file = cacheScript(L"0123456789");
    VqsInputStream stream(file);
    stream.setPosition(5);
    // A read position equal to fromPos of a non-empty range is inside the range.
    EXPECT_FALSE(vqsSourceProvider.contentChanged(file, 5, 6, L""));
    // Equal to toPos is behind it and moves.
    ASSERT_TRUE(vqsSourceProvider.contentChanged(file, 3, 5, L"abc"));
    EXPECT_EQ(stream.getPosition(), 6);
    EXPECT_EQ(stream.getChar(), '5');
    EXPECT_EQ(vqsSourceProvider.getFileContent(file, false), L"012abc56789");
    // Edits behind the read position leave it.
    ASSERT_TRUE(vqsSourceProvider.contentChanged(file, 9, 11, L""));
    EXPECT_EQ(stream.getPosition(), 7);
    EXPECT_EQ(stream.getChar(), '6');
    EXPECT_EQ(stream.getChar(), '7');
    EXPECT_EQ(stream.getChar(), VqsInputStream::EndOfStream);
}

// The stream makes the edit to its own copy when that copy is the text edited, else takes the new text.
TEST(SourceProviderEdit, AStreamHoldingAnotherTextOfTheFileTakesTheWholeEditedText)
{
    const std::wstring file = cacheScript(L"old text");
    VqsInputStream stream(file);
    // The stream keeps its copy through a clearing, and the name comes back with another text.
    vqsSourceProvider.clearBuffers();
    vqsSourceProvider.overrideFileContent(file, L"new");
    ASSERT_TRUE(vqsSourceProvider.contentChanged(file, 3, 3, L"er"));
    std::wstring read;
    for (int c = stream.getChar(); c != VqsInputStream::EndOfStream; c = stream.getChar())
        read += static_cast<wchar_t>(c);
    EXPECT_EQ(read, L"newer");
}

// Edits made while the stream read another file reach it when it comes back: a few are made to its copy,
// many or long ones bring the whole text.
TEST(SourceProviderEdit, AStreamComingBackToAnEditedFileReadsTheEditedText)
{
    const struct {
        int edits;
        size_t insertedLength;
    } cases[] = {{1, 1}, {5, 2}, {200, 1}, {2, 70000}};
    for (const auto& c : cases) {
        const std::wstring file = cacheScript(L"end");
        const std::wstring other = cacheScript(L"x");
        VqsInputStream stream(file);
        stream.setFileName(other);
        std::wstring expected = L"end";
        for (int i = 0; i < c.edits; ++i) {
            const std::wstring inserted(c.insertedLength, static_cast<wchar_t>(L'a' + i % 26));
            const int at = static_cast<int>(expected.size() / 2);
            ASSERT_TRUE(vqsSourceProvider.contentChanged(file, at, at + 1, inserted));
            expected.replace(at, 1, inserted);
        }
        stream.setFileName(file);
        std::wstring read;
        for (int ch = stream.getChar(); ch != VqsInputStream::EndOfStream; ch = stream.getChar())
            read += static_cast<wchar_t>(ch);
        EXPECT_EQ(read, expected) << c.edits << " edits";
        stream.setFileName(L"");
        ASSERT_TRUE(vqsSourceProvider.discardFileContent(file));
        ASSERT_TRUE(vqsSourceProvider.discardFileContent(other));
    }
}

TEST(SourceProviderEdit, RangeOutsideTheTextIsRefusedWithAnError)
{
    const std::wstring file = cacheScript(L"abc");
    for (auto [from, to] : {std::pair{-1, 1}, std::pair{2, 1}, std::pair{1, 4}}) {
        try {
            (void)vqsSourceProvider.contentChanged(file, from, to, L"x");
            ADD_FAILURE() << from << " " << to;
        } catch (const VqsException& e) {
            EXPECT_EQ(e.message, L"Edit range " + std::to_wstring(from) + L" to " + std::to_wstring(to) +
                                     L" lies outside the 3 characters of " + file);
        }
    }
    EXPECT_EQ(vqsSourceProvider.getFileContent(file, false), L"abc");
    EXPECT_TRUE(vqsSourceProvider.contentChanged(file, 3, 3, L"d"));
}

// The reason as it ends the engine's error, whose message closes with a sentence of its own.
std::string tooLargeReason()
{
    std::string sentence = Omrel::toUtf8(fileReadReason({VqsFileRead::tooLarge, 0}, maxScriptFileBytes));
    sentence.pop_back();
    return sentence;
}

// The reason when the text, not the file's bytes, passes the bound.
std::string tooMuchTextReason()
{
    return "The file holds more than 16 MB of text as UTF-8";
}

// A text of exactly this many UTF-8 bytes, most of its characters three bytes long, so that a count of
// characters would take it for a third of its size.
std::wstring textOfUtf8Bytes(size_t bytes)
{
    std::wstring text(bytes / 3, L'\u20ac');
    text.append(bytes % 3, L'x');
    return text;
}

// Regression: a page's text past the bound of a script file ran, though its file was refused.
TEST(SourceProviderBound, TheTextOfAFileOrAPageIsTakenUpToTheBoundInUtf8Bytes)
{
    TempDir dir;
    EXPECT_NE(tooLargeReason().find("16 MB"), std::string::npos);
    const struct {
        const char* name;
        size_t bytes;
        bool taken;
    } cases[] = {{"atTheBound", maxScriptFileBytes, true}, {"oneByteMore", maxScriptFileBytes + 1, false}};
    for (const auto& c : cases) {
        const std::wstring text = textOfUtf8Bytes(c.bytes);
        const std::wstring file = writeFile(dir, c.name, Omrel::toUtf8(text));
        const std::string refusal = "Cannot read file " + Omrel::toUtf8(file) + ": ";
        EXPECT_EQ(thrownMessage(file), c.taken ? "(nothing thrown)" : refusal + tooLargeReason()) << c.name;
        ASSERT_TRUE(vqsSourceProvider.discardFileContent(file));

        // The page stands in for a small file of the same name, which is then never read.
        writeFile(dir, c.name, "var small;");
        vqsSourceProvider.overrideFileContent(file, text);
        EXPECT_EQ(vqsSourceProvider.holdsFileContent(file), c.taken) << c.name;
        EXPECT_EQ(thrownMessage(file), c.taken ? "(nothing thrown)" : refusal + tooMuchTextReason()) << c.name;
        if (!c.taken) {
            EXPECT_THROW(VqsInputStream{file}, VqsException);
        }
        ASSERT_TRUE(vqsSourceProvider.discardFileContent(file));
        EXPECT_EQ(vqsSourceProvider.getFileContent(file, true), L"var small;") << c.name;
        ASSERT_TRUE(vqsSourceProvider.discardFileContent(file));
    }
}

// Regression: a UTF-16 file within the bound was refused as larger than the bound, which its size is not.
TEST(SourceProviderBound, AFileInUtf16WithinTheBoundIsRefusedWhenItsTextIsNotInUtf8)
{
    TempDir dir;
    // Two bytes a character here, three in UTF-8.
    const size_t characters = maxScriptFileBytes / 3 + 1;
    std::string bytes = "\xFF\xFE";
    for (size_t i = 0; i < characters; ++i)
        bytes.append("\xAC\x20");
    const std::wstring file = writeFile(dir, "utf16.vqs", bytes);
    ASSERT_LE(bytes.size(), maxScriptFileBytes);
    EXPECT_EQ(thrownMessage(file), "Cannot read file " + Omrel::toUtf8(file) + ": " + tooMuchTextReason());
}

TEST(SourceProviderBound, AnEditTakingTheTextPastTheBoundIsRefused)
{
    const std::wstring file = L"memory:bound.vqs";
    vqsSourceProvider.overrideFileContent(file, textOfUtf8Bytes(maxScriptFileBytes - 2));
    EXPECT_FALSE(vqsSourceProvider.contentChanged(file, 0, 0, L"\u20ac"));
    EXPECT_FALSE(vqsSourceProvider.contentChanged(file, 0, 1, L"\u20ac\u20ac"));
    EXPECT_EQ(Omrel::utf8Length(vqsSourceProvider.getFileContent(file, false)), maxScriptFileBytes - 2);
    EXPECT_TRUE(vqsSourceProvider.contentChanged(file, 0, 1, L"\u20acxy"));
    EXPECT_EQ(Omrel::utf8Length(vqsSourceProvider.getFileContent(file, false)), maxScriptFileBytes);
    EXPECT_TRUE(vqsSourceProvider.contentChanged(file, 0, 3, L"\u00e9\u00e9"));
    EXPECT_TRUE(vqsSourceProvider.discardFileContent(file));
}

TEST(SourceProviderClear, RefusedWhilePositionsAreRegistered)
{
    const std::wstring file = cacheScript(L"text");
    VqsInputStream stream(file);
    {
        VqsLexerPos held(VqsLexerPosBase(1, file));
        EXPECT_THROW(vqsSourceProvider.clearBuffers(), VqsException);
        EXPECT_EQ(vqsSourceProvider.getFileContent(file, false), L"text");
    }
    vqsSourceProvider.clearBuffers();
    EXPECT_EQ(VqsLexerPosUnmanaged(0, file).getLineNum(), -1);
    // Streams keep reading their own copy.
    EXPECT_EQ(stream.getChar(), 't');
}

} // namespace
