/*
 * Runs the script class CSVStream over real files and compares records and bytes. Reading tests
 * put bytes in a file, attach a CSVStream to it, apply settings and read record by record until
 * the end or an error. Writing tests go the other way and look at the bytes that reach the file.
 * The rest cover a round trip, the defaults of the settings, bad or unopened streams and the
 * analysis pass.
 */
#include "stream_fixture.h"

#include "vqs/vqsarray.h"
#include "vqs/vqscsvstream.h"

using namespace Omrel::VQS;

namespace {

// Adds CSV helpers to the stream fixture. They turn whole reads and writes into one string, with
// errors included, so that tables can hold the expected outcome.
class CSVStreamTest : public StreamTest {
protected:
    // Calls the constructor by its class name on a new object and returns the result. An argument
    // that is no file stream raises a script error here, before any read or write.
    VqsValue attach(const VqsValue& fileStream)
    {
        return vqsCSVStreamClass.constructorFunc().callMethod(&parser, L"CSVStream", {fileStream});
    }
    // One CSVStream over a file holding the bytes, with settings applied as name/value pairs.
    VqsValue reader(const std::string& bytes, const std::vector<std::pair<const wchar_t*, VqsValue>>& settings)
    {
        writeBytes("in.csv", bytes);
        VqsValue csv = attach(openFile("in.csv", L"read"));
        for (const auto& [setter, value] : settings)
            call(csv, setter, {value});
        return csv;
    }
    // Each readLine in turn until false or an error: "{a}{b}" per record, then "false" or the error.
    std::wstring readAll(const VqsValue& csv)
    {
        // Reading stops after five records and adds "...", so a reader that never reports the end
        // fails the comparison instead of looping forever. At most four records and the closing
        // "false" fit.
        std::wstring text;
        for (int records = 0; records < 5; ++records) {
            VqsValue line;
            const std::wstring error = scriptErrorOf([&] { line = call(csv, L"readLine"); });
            // Records read before the error stay in the text, which shows how far the reader came.
            if (!error.empty())
                return text + error;
            // At the end of the file readLine returns false rather than an array, and its text
            // closes the result.
            if (!line.isObject())
                return text + line.toString(nullptr);
            const int length = static_cast<VqsArrayImp*>(line.getImp())->length();
            for (int i = 0; i < length; ++i)
                text += L"{" + line.getProperty(nullptr, std::to_wstring(i)).toString(nullptr) + L"}";
            text += L" ";
        }
        return text + L"...";
    }
    VqsValue array(const VqsValueVector& items) { return VqsArrayImp::createFromVector(items); }
    // What writeLine puts in a fresh file, or the error it raises.
    std::string written(const VqsValue& values, const std::vector<std::pair<const wchar_t*, VqsValue>>& settings)
    {
        // The file is opened anew for each call, so the bytes returned come from this one line.
        VqsValue fileStream = openFile("out.csv", L"write");
        VqsValue csv = attach(fileStream);
        for (const auto& [setter, value] : settings)
            call(csv, setter, {value});
        const std::wstring error = errorOf(csv, L"writeLine", {values});
        // The file is closed before its bytes are looked at, and also when writeLine failed.
        call(fileStream, L"close");
        // Narrowing the error character by character only suits ASCII messages.
        return error.empty() ? bytesOf("out.csv") : "error " + std::string(error.begin(), error.end());
    }
};

} // namespace

TEST_F(CSVStreamTest, ReadsRecordsAsTheDialectSays)
{
    const VqsValue crlf = L"\r\n";
    // The setter takes any charset name. The error comes only when a field with text in it has to
    // be decoded, so a record of empty fields still reads.
    const VqsValue bogus = L"bogus";
    // A bare empty field is an error, while an enclosed one is read as empty text. The last record
    // may lack its line ending. With the default "\n", a "\r" before it belongs to an open field,
    // so "a,b\r\n" gives "b\r", but after a closing enclosure it is an error. With "\r\n" set, a
    // lone "\n" still ends the record and a "\r" followed by anything else is refused.
    struct Case {
        std::string bytes;
        std::vector<std::pair<const wchar_t*, VqsValue>> settings;
        std::wstring records;
    };
    const Case cases[] = {
        {"a,\"b,c\",\"say \"\"hi\"\"\"\n", {}, L"{a}{b,c}{say \"hi\"} false"},
        {"\"x\ny\"\n", {}, L"{x\ny} false"},
        {"a,b\nc\n", {}, L"{a}{b} {c} false"},
        {"a,,b\n", {}, L"Error: Unexpected delimiter in CSV file"},
        {",a\n", {}, L"Error: Unexpected delimiter in CSV file"},
        {"a,\n", {}, L"Error: Unexpected end of line character in CSV file"},
        {"\n", {}, L"Error: Unexpected end of line character in CSV file"},
        {"a,b", {}, L"{a}{b} false"},
        {"", {}, L"false"},
        {"a,b,", {}, L"{a}{b} false"},
        {"\"\"\n", {}, L"{} false"},
        {"\"\",\"\"\n", {}, L"{}{} false"},
        {"ab\"c\n", {}, L"Error: Unexpected enclosure in CSV file"},
        {"\"abc", {}, L"Error: Unexpected end of file in CSV file"},
        {"\"a\"x,b\n", {}, L"Error: Unexpected delimiter in CSV file"},
        {"\"a\"xy\n", {}, L"{a}{y} false"},
        {"a,b\r\n", {}, L"{a}{b\r} false"},
        {"a,\"b\"\r\n", {}, L"Error: Unexpected end of line character in CSV file"},
        {"a,b\r\n", {{L"setLineEnding", crlf}}, L"{a}{b} false"},
        {"a,\"b\"\r\nc\r\n", {{L"setLineEnding", crlf}}, L"{a}{b} {c} false"},
        {"a\nb\r\n", {{L"setLineEnding", crlf}}, L"{a}{b} false"},
        {"a\rx\r\n", {{L"setLineEnding", crlf}}, L"Error: Invalid end of line character sequence in CSV file"},
        {"a\r", {{L"setLineEnding", crlf}}, L"Error: Invalid end of line character sequence in CSV file"},
        {"a;b,c\n", {{L"setDelimiter", L";"}}, L"{a}{b,c} false"},
        {"'a,b''c'\n", {{L"setEnclosure", L"'"}}, L"{a,b'c} false"},
        {"a\xff" "b\n", {{L"setCharset", L"iso-8859-1"}}, L"{a\u00ffb} false"},
        {"\xc3\xa9,x\n", {}, L"{\u00e9}{x} false"},
        // Bytes that are not UTF-8 fail rather than read as an empty field.
        {"\xc3(\n", {}, L"Error: Invalid utf-8 text"},
        {"\"\",\"\"\n", {{L"setCharset", bogus}}, L"{}{} false"},
        {"\"\",a\n", {{L"setCharset", bogus}}, L"TypeError: Invalid charset"},
    };
    for (const Case& c : cases) {
        // Names the input bytes of the row in any failure.
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(readAll(reader(c.bytes, c.settings)), c.records);
    }
}

TEST_F(CSVStreamTest, AFailedReadLeavesThePositionAfterTheBadByte)
{
    // The error comes at the second comma, when "a,," has been consumed. The field "a" is lost,
    // and the next read starts at "b".
    VqsValue csv = reader("a,,b\nc\n", {});
    EXPECT_EQ(readAll(csv), L"Error: Unexpected delimiter in CSV file");
    EXPECT_EQ(readAll(csv), L"{b} {c} false");
}

TEST_F(CSVStreamTest, WritesFieldsEnclosedWhereTheyMustBe)
{
    const VqsValue iso = L"iso-8859-1";
    // A field is enclosed if it is empty or contains the delimiter, the enclosure or "\n"; a "\r"
    // alone does not cause it. What counts follows the settings: with ";" as the delimiter, "z,"
    // is written bare. An enclosure inside a field is doubled. An empty array writes just the line
    // ending, and a value that is no array is an error.
    struct Case {
        VqsValue values;
        std::vector<std::pair<const wchar_t*, VqsValue>> settings;
        std::string bytes;
    };
    const Case cases[] = {
        {array({L"a", L"b,c", L"say \"hi\"", 5}), {}, "a,\"b,c\",\"say \"\"hi\"\"\",5\n"},
        {array({L"\u00e9"}), {{L"setCharset", iso}}, "\xe9\n"},
        {array({L"\u00e9"}), {}, "\xc3\xa9\n"},
        {array({L"a\nb", L"c\rd"}), {}, "\"a\nb\",c\rd\n"},
        {array({L"x;y", L"z,"}), {{L"setDelimiter", L";"}, {L"setLineEnding", L"\r\n"}}, "\"x;y\";z,\r\n"},
        // An empty field is enclosed so that the reader takes it back.
        {array({L"", L"a", L""}), {}, "\"\",a,\"\"\n"},
        {array({}), {}, "\n"},
        {L"a,b", {}, "error TypeError: Invalid line values array"},
        {VqsValue(), {}, "error TypeError: Invalid line values array"},
        {array({L"a"}), {{L"setCharset", L"bogus"}}, "error TypeError: Invalid charset"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.values, c.settings), c.bytes);
}

TEST_F(CSVStreamTest, WhatItWritesItReadsBack)
{
    // Covers the troublesome fields: empty ones, delimiters, enclosures, line breaks, characters
    // outside ASCII, a number and a null. The number comes back as text and the null as an empty
    // field.
    const VqsValue records[] = {
        array({L"", L"", L""}),
        array({L"plain", L"with,comma", L"with \"quotes\"", L"two\nlines", L""}),
        array({L"\u00e9\u20ac", 3.5, VqsValue()}),
    };
    // Update mode lets the same stream be written first and then read.
    VqsValue fileStream = openFile("trip.csv", L"update");
    VqsValue csv = attach(fileStream);
    for (const VqsValue& record : records)
        call(csv, L"writeLine", {record});
    // Writing leaves the position behind the last record, so without this step the reader would
    // find no records.
    call(fileStream, L"setPosition", {0});
    EXPECT_EQ(readAll(csv), L"{}{}{} {plain}{with,comma}{with \"quotes\"}{two\nlines}{} {\u00e9\u20ac}{3.5}{} false");
}

// The delimiter and enclosure getters return character codes, 44 for a comma and 34 for a double
// quote, while the delimiter property holds the text itself. Only the first character of a longer
// text counts: "ab" gives 97, the code of "a". An empty text brings the default back.
TEST_F(CSVStreamTest, SettersKeepOneCharacterAndTheirDefaults)
{
    VqsValue csv = attach(newFileStream());
    EXPECT_EQ(call(csv, L"getDelimiter").toNumber(), 44);
    EXPECT_EQ(call(csv, L"getEnclosure").toNumber(), 34);
    EXPECT_EQ(call(csv, L"getLineEnding").toString(nullptr), L"\n");
    EXPECT_EQ(call(csv, L"getCharset").toString(nullptr), L"utf-8");

    call(csv, L"setDelimiter", {L";"});
    EXPECT_EQ(call(csv, L"getDelimiter").toNumber(), 59);
    EXPECT_EQ(csv.getProperty(nullptr, L"delimiter").toString(nullptr), L";");
    call(csv, L"setDelimiter", {L"ab"});
    EXPECT_EQ(call(csv, L"getDelimiter").toNumber(), 97);
    call(csv, L"setDelimiter", {L""});
    EXPECT_EQ(call(csv, L"getDelimiter").toNumber(), 44);
    call(csv, L"setEnclosure", {L""});
    EXPECT_EQ(call(csv, L"getEnclosure").toNumber(), 34);
    call(csv, L"setLineEnding", {L""});
    EXPECT_EQ(call(csv, L"getLineEnding").toString(nullptr), L"\n");
    // The name is stored without a check and given back as it was set.
    call(csv, L"setCharset", {L"bogus"});
    EXPECT_EQ(call(csv, L"getCharset").toString(nullptr), L"bogus");
}

TEST_F(CSVStreamTest, AttachesOnlyToAFileStream)
{
    // Text, null, a number and an array all fail in the constructor, even if the text looks like a
    // file name.
    for (const VqsValue& notAStream : {VqsValue(L"file.csv"), VqsValue(), VqsValue(1), array({})})
        EXPECT_EQ(scriptErrorOf([&] { attach(notAStream); }), L"TypeError: Invalid FileStream");
}

TEST_F(CSVStreamTest, ReadingAClosedStreamFailsAndWritingToItToo)
{
    // Attaching works although no file has been opened on the stream. The failure shows only at
    // the first read or write.
    VqsValue fileStream = newFileStream();
    VqsValue csv = attach(fileStream);
    EXPECT_EQ(errorOf(csv, L"readLine"), L"Error: Could not read file");
    EXPECT_EQ(errorOf(csv, L"writeLine", {array({L"a"})}), L"Error: Could not write file");
}

TEST_F(CSVStreamTest, AnAnalysisPassReadsAndWritesNothing)
{
    VqsValue fileStream = openFile("a.csv", L"update");
    // The file gets real content before the flag is set, so that there is something a read could
    // consume.
    call(fileStream, L"writeUTFBytes", {L"a,b\n"});
    call(fileStream, L"setPosition", {0});
    VqsValue csv = attach(fileStream);
    parser.analyse = true;
    // In the analysis pass the result is an empty array, not false, so script code that indexes
    // the record still gets an object.
    const VqsValue line = call(csv, L"readLine");
    ASSERT_TRUE(line.isObject());
    EXPECT_EQ(static_cast<VqsArrayImp*>(line.getImp())->length(), 0);
    // Outside an analysis pass, null raises a TypeError here. During one, the argument is not even
    // complained about.
    EXPECT_EQ(errorOf(csv, L"writeLine", {VqsValue()}), L"");
    parser.analyse = false;
    // With the flag off, the whole record is still there to read, followed by the end. The two
    // calls above neither moved the position nor added anything.
    EXPECT_EQ(readAll(csv), L"{a}{b} false");
}
