/*
 * Tests the script class FileStream against real files: binary values, text in a charset, open
 * modes, positions and the analysis pass. A typical test prepares a file with writeBytes, drives a
 * stream through call() or errorOf(), then closes it and compares the raw content through
 * bytesOf(). errorOf() returns the error text, empty when the call succeeds, so failures are
 * compared as strings. Where a test reads back what it wrote, it has to move the position first,
 * since reading and writing share it.
 */
#include "stream_fixture.h"

#include <cmath>
#include <cstring>

using namespace Omrel::VQS;

namespace {

using FileStreamTest = StreamTest;

// The host's byte order, which the binary values use unchanged.
std::string hostBytes(const void* value, size_t size)
{
    std::string bytes(size, '\0');
    std::memcpy(bytes.data(), value, size);
    return bytes;
}

// The type argument fixes the width: hostBytesOf<int16_t>(4464) gives two bytes, while a plain
// 4464 would give the size of an int.
template <class T>
std::string hostBytesOf(T value)
{
    return hostBytes(&value, sizeof value);
}

} // namespace

TEST_F(FileStreamTest, BinaryValuesRoundTripInHostByteOrder)
{
    // One write and the matching read: bytes is the exact file content after the write, and
    // readBack is the number the read method must return for it.
    struct Case {
        const wchar_t* write;
        VqsValue value;
        std::string bytes;
        const wchar_t* read;
        double readBack;
    };
    // Out-of-range values follow two rules. The narrow types keep the low bits: 300 - 256 = 44
    // (0x2c) for a byte, 70000 - 65536 = 4464 for a short, and -1 reads as 255 or 65535 when
    // unsigned. writeUnsignedInt clamps instead, so -1 becomes 0 and 5e9 becomes 4294967295.
    // Fractions are cut off, NaN is written as 0 by writeInt, and a boolean is one byte that is 1
    // for any true value such as 7.
    const Case cases[] = {
        {L"writeBoolean", 7, "\x01", L"readBoolean", 1},
        {L"writeBoolean", VqsValue(), std::string(1, '\0'), L"readBoolean", 0},
        {L"writeByte", -2, "\xfe", L"readByte", -2},
        {L"writeByte", 300, "\x2c", L"readByte", 44},
        {L"writeUnsignedByte", -1, "\xff", L"readUnsignedByte", 255},
        {L"writeShort", 70000, hostBytesOf<int16_t>(4464), L"readShort", 4464},
        {L"writeShort", -2, hostBytesOf<int16_t>(-2), L"readUnsignedShort", 65534},
        {L"writeUnsignedShort", -1, "\xff\xff", L"readUnsignedShort", 65535},
        {L"writeInt", 0x01020304, hostBytesOf<int32_t>(0x01020304), L"readInt", 0x01020304},
        {L"writeInt", -1, "\xff\xff\xff\xff", L"readInt", -1},
        {L"writeInt", VqsValue::_NAN_, std::string(4, '\0'), L"readInt", 0},
        {L"writeUnsignedInt", -1, std::string(4, '\0'), L"readUnsignedInt", 0},
        {L"writeUnsignedInt", 5e9, "\xff\xff\xff\xff", L"readUnsignedInt", 4294967295.0},
        {L"writeUnsignedInt", 3000000000.7, hostBytesOf<uint32_t>(3000000000u), L"readUnsignedInt", 3000000000.0},
        {L"writeFloat", 0.1, hostBytesOf(0.1f), L"readFloat", 0.100000001490116119384765625},
        {L"writeDouble", -1.5e300, hostBytesOf(-1.5e300), L"readDouble", -1.5e300},
    };
    for (const Case& c : cases) {
        // Widening is undone character by character, which works because the method names are
        // plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.write, c.write + wcslen(c.write)) << " -> "
                                        << std::string(c.read, c.read + wcslen(c.read)));
        // Opening for update empties the file, so each case starts from nothing although they
        // share one name.
        VqsValue stream = openFile("values.bin", L"update");
        call(stream, c.write, {c.value});
        EXPECT_EQ(call(stream, L"getPosition").toNumber(), static_cast<double>(c.bytes.size()));
        // The write left the position at the end, where there would be nothing to read.
        call(stream, L"setPosition", {0});
        EXPECT_EQ(call(stream, c.read).toNumber(), c.readBack);
        // Nothing left over means the read method consumed exactly as many bytes as the write
        // method produced.
        EXPECT_EQ(call(stream, L"getBytesAvailable").toNumber(), 0);
        // The file is closed before its content is compared, so the result does not depend on
        // buffering.
        call(stream, L"close");
        EXPECT_EQ(bytesOf("values.bin"), c.bytes);
    }
}

TEST_F(FileStreamTest, EveryModeOpensAsItsTableSays)
{
    writeBytes("data.bin", "abcd");

    VqsValue reader = openFile("data.bin", L"read");
    EXPECT_EQ(call(reader, L"getBytesAvailable").toNumber(), 4);
    EXPECT_EQ(call(reader, L"readUTFBytes", {2}).toString(nullptr), L"ab");
    EXPECT_EQ(errorOf(reader, L"writeByte", {1}), L"Error: Could not write file");
    call(reader, L"close");

    VqsValue appender = openFile("data.bin", L"append");
    // Moving to the start has no effect on where an append goes: "ef" still lands after "abcd".
    call(appender, L"setPosition", {0});
    call(appender, L"writeUTFBytes", {L"ef"});
    call(appender, L"close");
    EXPECT_EQ(bytesOf("data.bin"), "abcdef");

    // Update allows both reading and writing but discards the old "abcdef", so the first read
    // finds no byte and fails.
    VqsValue updater = openFile("data.bin", L"update");
    EXPECT_EQ(errorOf(updater, L"readByte"), L"Error: Could not read file");
    call(updater, L"writeUTFBytes", {L"xyz"});
    // From position 1 of "xyz" two bytes remain, which are "yz".
    call(updater, L"setPosition", {1});
    EXPECT_EQ(call(updater, L"readUTFBytes", {2}).toString(nullptr), L"yz");
    call(updater, L"close");
    EXPECT_EQ(bytesOf("data.bin"), "xyz");

    VqsValue writer = openFile("data.bin", L"write");
    // The old content is gone as soon as the file is opened, before the first write.
    EXPECT_EQ(bytesOf("data.bin"), "");
    EXPECT_EQ(errorOf(writer, L"readByte"), L"Error: Could not read file");
    call(writer, L"writeShort", {1});
    call(writer, L"close");
    EXPECT_EQ(bytesOf("data.bin"), hostBytesOf<int16_t>(1));
}

TEST_F(FileStreamTest, OpenStoresItsArgumentsAndRejectsUnknownModesAndMissingFiles)
{
    VqsValue stream = newFileStream();
    // Mode names are case-sensitive. The arguments are stored before the mode is checked, so both
    // properties hold the rejected values afterwards.
    EXPECT_EQ(errorOf(stream, L"open", {path("x.bin").wstring(), L"READ"}), L"TypeError: Invalid file mode");
    EXPECT_EQ(stream.getProperty(nullptr, L"mode").toString(nullptr), L"READ");
    EXPECT_EQ(stream.getProperty(nullptr, L"fileName").toString(nullptr), path("x.bin").wstring());
    EXPECT_FALSE(std::filesystem::exists(path("x.bin")));

    EXPECT_EQ(errorOf(stream, L"open", {path("missing.bin").wstring(), L"read"}),
              L"Error: Could not open specified file");
    // A failed open leaves the stream without a file, which getPosition reports as -1 and not as
    // an error.
    EXPECT_EQ(call(stream, L"getPosition").toNumber(), -1);
}

TEST_F(FileStreamTest, AStreamThatWasNeverOpenedFailsReadsAndWritesButCloses)
{
    VqsValue stream = newFileStream();
    EXPECT_EQ(errorOf(stream, L"readInt"), L"Error: Could not read file");
    EXPECT_EQ(errorOf(stream, L"writeInt", {1}), L"Error: Could not write file");
    EXPECT_EQ(errorOf(stream, L"writeUTFBytes", {L"a"}), L"Error: Could not write file");
    // readMultibyte words its failure differently from the typed reads, "Cannot" and not "Could
    // not".
    EXPECT_EQ(errorOf(stream, L"readMultibyte", {1, L"utf-8"}), L"Error: Cannot read file");
    EXPECT_EQ(errorOf(stream, L"setPosition", {0}), L"Error: Could not set position");
    EXPECT_EQ(call(stream, L"getPosition").toNumber(), -1);
    EXPECT_EQ(call(stream, L"getBytesAvailable").toNumber(), 0);
    // Zero bytes need no file, so empty text can be written and a length of 0 read even on a
    // stream that was never opened.
    EXPECT_EQ(errorOf(stream, L"writeUTFBytes", {L""}), L"");
    EXPECT_EQ(errorOf(stream, L"readUTFBytes", {0}), L"");
    EXPECT_EQ(errorOf(stream, L"close"), L"");
}

TEST_F(FileStreamTest, AShortReadConsumesTheRestOfTheFile)
{
    writeBytes("short.bin", "ab");
    VqsValue stream = openFile("short.bin", L"read");
    // An int needs four bytes and only two exist. The failed read does not restore the position,
    // which ends at 2.
    EXPECT_EQ(errorOf(stream, L"readInt"), L"Error: Could not read file");
    EXPECT_EQ(call(stream, L"getPosition").toNumber(), 2);
}

TEST_F(FileStreamTest, SetPositionRejectsWhatCannotBeSought)
{
    writeBytes("pos.bin", "abc");
    VqsValue stream = openFile("pos.bin", L"read");
    for (const VqsValue& bad : {VqsValue(-1), VqsValue(VqsValue::_NAN_), VqsValue(1e300), VqsValue(L"x")})
        EXPECT_EQ(errorOf(stream, L"setPosition", {bad}), L"Error: Could not set position");
    // The fraction is dropped, and a position past the end is accepted. The available count then
    // turns negative: 3 - 10 = -7.
    call(stream, L"setPosition", {10.9});
    EXPECT_EQ(call(stream, L"getPosition").toNumber(), 10);
    EXPECT_EQ(call(stream, L"getBytesAvailable").toNumber(), -7);
}

TEST_F(FileStreamTest, TextIsWrittenInTheCharsetUpToItsFirstNul)
{
    struct Case {
        std::wstring text;
        const wchar_t* charset;
        std::string bytes;
    };
    // The string with the NUL is built with an explicit length of 5, as the literal alone would
    // stop at the NUL and the case would prove nothing. Only "ab" is written. The lone surrogate
    // comes out as the three UTF-8 bytes of the replacement character U+FFFD.
    const Case cases[] = {
        {L"\u00e9", L"utf-8", "\xc3\xa9"},
        {L"\u00e9", L"iso-8859-1", "\xe9"},
        {L"\u20ac!", L"utf-8", "\xe2\x82\xac!"},
        {std::wstring(L"ab\0cd", 5), L"utf-8", "ab"},
        {L"", L"utf-8", ""},
        // Regression: half of a surrogate pair went into the file as bytes that are not UTF-8.
        {L"[\xd800]", L"utf-8", "[\xef\xbf\xbd]"},
    };
    for (const Case& c : cases) {
        VqsValue stream = openFile("text.bin", L"write");
        call(stream, L"writeMultibyte", {c.text, c.charset});
        call(stream, L"close");
        EXPECT_EQ(bytesOf("text.bin"), c.bytes);
    }
}

TEST_F(FileStreamTest, TextTheCharsetCannotHoldOrAnUnknownCharsetWritesNothing)
{
    VqsValue stream = openFile("text.bin", L"write");
    // The "a" could be encoded, but one character that does not fit rejects the whole text, so no
    // partial output reaches the file.
    EXPECT_EQ(errorOf(stream, L"writeMultibyte", {L"a\u20ac", L"iso-8859-1"}),
              L"Error: Text cannot be written in charset iso-8859-1");
    // Charset names are matched exactly: "utf-8" is accepted elsewhere, "UTF-8" is not.
    EXPECT_EQ(errorOf(stream, L"writeMultibyte", {L"a", L"UTF-8"}), L"TypeError: Invalid charset");
    call(stream, L"close");
    EXPECT_EQ(bytesOf("text.bin"), "");
}

TEST_F(FileStreamTest, TextIsReadInTheCharset)
{
    struct Case {
        std::string bytes;
        VqsValue length;
        const wchar_t* charset;
        std::wstring result; // or the error
    };
    // The length must be a number, so the string "2" and true are type errors. A fraction is cut,
    // 2.9 to 2. Negative values, NaN and 2147483648 are invalid lengths, while 2147483647 is still
    // accepted and fails only because the file has three bytes. The bytes c3 28 are two characters
    // in iso-8859-1 but malformed in utf-8.
    const Case cases[] = {
        {"\xc3\xa9", 2, L"utf-8", L"\u00e9"},
        {"\xc3\x28", 2, L"iso-8859-1", L"\u00c3("},
        {"\xff", 1, L"iso-8859-1", L"\u00ff"},
        {std::string("ab\0cd", 5), 5, L"utf-8", L"ab"},
        {"abc", 2.9, L"utf-8", L"ab"},
        {"abc", 0, L"utf-8", L""},
        // Bytes that are not UTF-8 fail rather than read as nothing.
        {"\xc3\x28", 2, L"utf-8", L"Error: Invalid utf-8 text"},
        {"abc", L"2", L"utf-8", L"TypeError: length must be numeric"},
        {"abc", true, L"utf-8", L"TypeError: length must be numeric"},
        {"abc", -1, L"utf-8", L"Error: Invalid length"},
        {"abc", VqsValue::_NAN_, L"utf-8", L"Error: Invalid length"},
        {"abc", 2147483648.0, L"utf-8", L"Error: Invalid length"},
        {"abc", 2147483647, L"utf-8", L"Error: Cannot read file"},
        {"abc", 4, L"utf-8", L"Error: Cannot read file"},
        {"abc", 3, L"latin1", L"TypeError: Invalid charset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        writeBytes("in.bin", c.bytes);
        VqsValue stream = openFile("in.bin", L"read");
        std::wstring result;
        const std::wstring error = scriptErrorOf(
            [&] { result = call(stream, L"readMultibyte", {c.length, c.charset}).toString(nullptr); });
        // When the call throws, result stays empty and the error text is compared instead, which
        // lets one column hold either outcome.
        EXPECT_EQ(error.empty() ? result : error, c.result);
    }
}

TEST_F(FileStreamTest, AnUnknownCharsetIsCheckedAfterTheBytesAreConsumed)
{
    writeBytes("in.bin", "abcdef");
    VqsValue stream = openFile("in.bin", L"read");
    EXPECT_EQ(errorOf(stream, L"readMultibyte", {3, L"bogus"}), L"TypeError: Invalid charset");
    // The failed call has moved the position to 3, so this read returns "def" and not "abc".
    EXPECT_EQ(call(stream, L"readUTFBytes", {3}).toString(nullptr), L"def");
}

TEST_F(FileStreamTest, AnAnalysisPassTouchesNoFile)
{
    // With this flag set, the calls below succeed without a file: open only stores its arguments,
    // and reads return a default of their type. Even the unknown charset and the position -1, both
    // errors in a real run, pass silently.
    parser.analyse = true;
    VqsValue stream = newFileStream();
    EXPECT_EQ(errorOf(stream, L"open", {path("a.bin").wstring(), L"write"}), L"");
    EXPECT_EQ(stream.getProperty(nullptr, L"mode").toString(nullptr), L"write");
    EXPECT_FALSE(std::filesystem::exists(path("a.bin")));
    EXPECT_EQ(call(stream, L"readDouble").toNumber(), 0);
    EXPECT_EQ(call(stream, L"readBoolean").getType(), vtBool);
    EXPECT_EQ(call(stream, L"readMultibyte", {5, L"bogus"}).toString(nullptr), L"");
    EXPECT_EQ(call(stream, L"getPosition").toNumber(), 0);
    EXPECT_EQ(errorOf(stream, L"writeInt", {1}), L"");
    EXPECT_EQ(errorOf(stream, L"setPosition", {-1}), L"");
}

TEST_F(FileStreamTest, TheClassIsRegisteredWithItsMethods)
{
    // Registration has to come before the lookup by name.
    registerClassesOnce();
    VqsClassRTI* cls = getVqsRTI()->findClass(L"FileStream");
    ASSERT_EQ(cls, &vqsFileStreamClass);
    EXPECT_EQ(cls->typeName, L"object");
    EXPECT_EQ(cls->findMethod(L"toString"), nullptr);
    ASSERT_NE(cls->findMethod(L"readMultibyte"), nullptr);
    EXPECT_EQ(cls->findMethod(L"readMultibyte")->signature, L"readMultibyte(length,charset");
}
