/*
 * Reads and writes CSV records for scripts on top of a FileStream. Reading goes byte by byte
 * straight through that stream's FILE, one CsvRecordReader per record, and turns each field's
 * bytes into text once the field is complete. Writing builds the whole line as text and hands it
 * to the FileStream, which encodes it. The script constructor must run first: it attaches the
 * stream and sets the default delimiter, enclosure, charset and line ending that both directions
 * use.
 */
#include "vqs/vqscsvstream.h"

#include "vqs/vqsarray.h"
#include "vqs/vqscharset.h"
#include "vqs/vqserror.h"
#include "vqs/vqsfilestream.h"
#include "vqs/vqsparserbase.h"
#include "vqs/vqsstopcheck.h"

#include <cmath>
#include <cstdio>

namespace Omrel::VQS {

namespace {

// A null parser counts as a real run, not as analysis.
bool analysing(const VqsParserBase* parser)
{
    return parser && parser->isAnalyseMode();
}

// A byte read from the stream (or EOF) against a configured character; codes above 255 match no byte.
bool isChar(int byte, wchar_t c)
{
    // EOF is ruled out before the casts, so a negative value is not compared as a large unsigned
    // one.
    return byte != EOF && static_cast<unsigned>(byte) == static_cast<unsigned>(c);
}

// Reads one record's bytes field by field with one byte of push-back.
class CsvRecordReader {
public:
    CsvRecordReader(FILE* in, const VqsCSVStreamImp& csv, VqsParserBase* parser) : in(in), csv(csv), parser(parser) {}

    // The fields of the next record, or false when the file ends before its first field.
    VqsValue read()
    {
        // The input a,"b""c" followed by the line ending gives the fields a and b"c. If the file
        // ends right after a delimiter, the record closes with the fields read so far.
        VqsValueVector fields;
        for (;;) {
            const int first = nextByte();
            if (first == EOF) {
                if (fields.empty())
                    return false;
                break;
            }
            // The first byte decides how the field is read. An empty field must be written as a
            // pair of enclosures: a,,b raises the delimiter error at the second comma, and a blank
            // line raises the line-ending error.
            std::string bytes;
            if (isChar(first, csv.enclosure))
                readEnclosed(bytes);
            else if (isChar(first, csv.delimiter))
                throwVqsError(L"Unexpected delimiter in CSV file");
            else if (isLineEnding(first))
                throwVqsError(L"Unexpected end of line character in CSV file");
            else
                readUnenclosed(first, bytes);
            fields.push_back(decode(bytes));

            const int next = nextByte();
            if (isChar(next, csv.delimiter))
                continue;
            if (next == EOF)
                break;
            // lineEnding has at least one character here, because setLineEnding replaces an empty
            // text with "\n".
            if (!isChar(next, csv.lineEnding[0]))
                continue; // dropped; the next field begins right after it
            // The first character of the ending commits to the whole sequence: with "\r\n" set, a
            // "\r" followed by anything but "\n" is an error.
            for (size_t k = 1; k < csv.lineEnding.size(); ++k) {
                if (!isChar(nextByte(), csv.lineEnding[k]))
                    throwVqsError(L"Invalid end of line character sequence in CSV file");
            }
            break;
        }
        return VqsArrayImp::createFromVector(fields);
    }

private:
    // A record from a device may never end: every so many bytes a stop gets its chance.
    int nextByte()
    {
        // The count belongs to this reader and so starts anew with each record; the first check
        // comes at byte 65536.
        if (++bytesRead % stopCheckInterval == 0)
            checkStop(parser);
        return std::getc(in);
    }

    // Matches any single character of the ending, so with "\r\n" set a lone "\n" also stops an
    // unenclosed field.
    bool isLineEnding(int byte) const
    {
        for (wchar_t c : csv.lineEnding) {
            if (isChar(byte, c))
                return true;
        }
        return false;
    }

    // Called with the opening enclosure already consumed. An enclosure followed by a second one
    // falls through and is stored once; followed by anything else it closes the field, and that
    // byte goes back for read() to judge.
    void readEnclosed(std::string& bytes)
    {
        for (;;) {
            const int x = nextByte();
            if (x == EOF)
                throwVqsError(L"Unexpected end of file in CSV file");
            if (isChar(x, csv.enclosure)) {
                const int y = nextByte();
                if (!isChar(y, csv.enclosure)) {
                    if (y != EOF)
                        std::ungetc(y, in);
                    return;
                }
            }
            bytes.push_back(static_cast<char>(x));
        }
    }

    // Takes the byte read() has already fetched. The byte that ends the field is pushed back,
    // since read() must see whether a delimiter or a line ending follows. End of file is a normal
    // end here, so the last record needs no line ending.
    void readUnenclosed(int x, std::string& bytes)
    {
        for (; x != EOF; x = nextByte()) {
            if (isChar(x, csv.delimiter) || isLineEnding(x)) {
                std::ungetc(x, in);
                return;
            }
            if (isChar(x, csv.enclosure))
                throwVqsError(L"Unexpected enclosure in CSV file");
            bytes.push_back(static_cast<char>(x));
        }
    }

    // Decodes the field as a whole, so a multi-byte UTF-8 character is not split. An unknown
    // charset name raises its TypeError here, at the first field that is not empty.
    VqsValue decode(const std::string& bytes) const
    {
        if (bytes.empty())
            return L"";
        return decodeCharsetBytes(getCharsetConv(csv.charset), csv.charset, bytes.data(), bytes.size());
    }

    static constexpr size_t stopCheckInterval = 64 * 1024;

    // Borrowed for the length of one readLine call; the reader closes nothing.
    FILE* in;
    const VqsCSVStreamImp& csv;
    VqsParserBase* parser;
    size_t bytesRead = 0;
};

} // namespace

VqsClassRTI* VqsCSVStreamImp::getClass() const
{
    return &vqsCSVStreamClass;
}

VqsValue VqsCSVStreamImp::CSVStream(VqsParserBase* parser, const VqsValue& stream)
{
    // The class check has to come before the static_cast below, which relies on it.
    if (!stream.isObject() || stream.getClass() != &vqsFileStreamClass)
        throwVqsTypeError(L"Invalid FileStream");
    fileStream = stream;
    storeProp(L"fileStream", stream);
    // Points into the FileStream object itself, so it is usable only while that object exists;
    // fileStream refers to the same object.
    fileHandle = &static_cast<VqsFileStreamImp*>(stream.getImp())->file;
    // The defaults go through the setters so that the script-visible properties are filled along
    // with the members.
    setDelimiter(parser, L",");
    setEnclosure(parser, L"\"");
    setCharset(parser, L"utf-8");
    setLineEnding(parser, L"\n");
    return thisValue();
}

VqsValue VqsCSVStreamImp::getDelimiter(VqsParserBase*)
{
    // Gives the character code, 44 for a comma, whereas the "delimiter" property holds the
    // character as text.
    return static_cast<double>(delimiter);
}

VqsValue VqsCSVStreamImp::setDelimiter(VqsParserBase* parser, const VqsValue& value)
{
    const std::wstring text = value.toString(parser);
    // Only the first character counts: ";;" sets ";". An empty text restores the comma.
    delimiter = text.empty() ? L',' : text[0];
    storeProp(L"delimiter", std::wstring(1, delimiter));
    return {};
}

VqsValue VqsCSVStreamImp::getEnclosure(VqsParserBase*)
{
    return static_cast<double>(enclosure);
}

VqsValue VqsCSVStreamImp::setEnclosure(VqsParserBase* parser, const VqsValue& value)
{
    const std::wstring text = value.toString(parser);
    enclosure = text.empty() ? L'"' : text[0];
    storeProp(L"enclosure", std::wstring(1, enclosure));
    return {};
}

VqsValue VqsCSVStreamImp::getLineEnding(VqsParserBase*)
{
    return lineEnding;
}

VqsValue VqsCSVStreamImp::setLineEnding(VqsParserBase* parser, const VqsValue& value)
{
    const std::wstring text = value.toString(parser);
    // Unlike the delimiter and the enclosure, the whole text is kept, so an ending may have
    // several characters.
    lineEnding = text.empty() ? L"\n" : text;
    storeProp(L"lineEnding", lineEnding);
    return {};
}

VqsValue VqsCSVStreamImp::getCharset(VqsParserBase*)
{
    return charset;
}

VqsValue VqsCSVStreamImp::setCharset(VqsParserBase* parser, const VqsValue& value)
{
    // Stored without a check; a bad name shows up when text is converted.
    charset = value.toString(parser);
    storeProp(L"charset", charset);
    return {};
}

VqsValue VqsCSVStreamImp::readLine(VqsParserBase* parser)
{
    // Analysis gets an empty array, so it learns the result's type without the file being touched.
    if (analysing(parser))
        return VqsArrayImp::createFromVector({});
    if (!fileHandle || !fileHandle->IsOpened())
        throwVqsError(L"Could not read file");
    // A fresh reader per call loses nothing: the pushed-back byte lives in the FILE, not in the
    // reader.
    return CsvRecordReader(fileHandle->fp(), *this, parser).read();
}

bool VqsCSVStreamImp::haveDelimiter(const std::wstring& text) const
{
    // Tests for any single character of the ending, as the reader's isLineEnding does; looking for
    // the full sequence would let a lone "\n" through unenclosed when "\r\n" is set.
    return text.find(delimiter) != std::wstring::npos || text.find(enclosure) != std::wstring::npos ||
           text.find_first_of(lineEnding) != std::wstring::npos;
}

VqsValue VqsCSVStreamImp::writeLine(VqsParserBase* parser, const VqsValue& values)
{
    if (analysing(parser))
        return {};
    if (!values.isObject() || values.getClass() != &vqsArrayClass || !dynamic_cast<VqsArrayImp*>(values.getImp()))
        throwVqsTypeError(L"Invalid line values array");
    std::wstring line;
    // The length is read again on each pass, so a change to the array during the loop takes
    // effect.
    for (int i = 0; i < std::trunc(values.getProperty(parser, LENGTH_PROP_NAME).toNumber()); ++i) {
        if (i > 0)
            line += delimiter;
        const std::wstring text = values.getProperty(parser, std::to_wstring(i)).toString(parser);
        // An empty field is enclosed too: the reader does not accept an empty unenclosed one.
        if (!text.empty() && !haveDelimiter(text)) {
            line += text;
            continue;
        }
        line += enclosure;
        // Doubles enclosures inside the field: a"b is written as "a""b", which readEnclosed turns
        // back into a"b.
        for (wchar_t c : text) {
            line += c;
            if (c == enclosure)
                line += enclosure;
        }
        line += enclosure;
    }
    line += lineEnding;
    // Nothing reaches the file before this point, so a value whose conversion to text throws
    // leaves no partial record behind.
    return static_cast<VqsFileStreamImp*>(fileStream.getImp())->writeMultibyte(parser, line, charset);
}

VqsCSVStreamClass::VqsCSVStreamClass()
{
    setName(L"CSVStream", L"object");
    description = L"CSVStream object is used for reading and writting CSV files.";
    // Drops two method names before the class registers its own; the method named like the class
    // is the script constructor.
    unregisterMethod(L"Object");
    unregisterMethod(L"toString");
    registerImpMethod(L"CSVStream", &VqsCSVStreamImp::CSVStream, 1,
                      L"Create a CSVStream object and attach it to a FileStream.", L"new CSVStream(fileStream)");
    registerImpMethod(L"getDelimiter", &VqsCSVStreamImp::getDelimiter, 0,
                      L"Returns current field delimiter character. Default is comma.", L"");
    registerImpMethod(L"setDelimiter", &VqsCSVStreamImp::setDelimiter, 1, L"Set field delimiter character.", L"");
    registerImpMethod(L"getEnclosure", &VqsCSVStreamImp::getEnclosure, 0,
                      L"Returns current field enclosure character. Default is double quote character.", L"");
    registerImpMethod(L"setEnclosure", &VqsCSVStreamImp::setEnclosure, 1, L"Set field enclosure character.", L"");
    registerImpMethod(L"getLineEnding", &VqsCSVStreamImp::getLineEnding, 0,
                      L"Returns current line ending. Default for Windows is CR-LF, for Mac is LF.", L"");
    registerImpMethod(L"setLineEnding", &VqsCSVStreamImp::setLineEnding, 1, L"Set line ending character(s).", L"");
    registerImpMethod(L"getCharset", &VqsCSVStreamImp::getCharset, 0, L"Returns current charset. Default is UTF-8.",
                      L"");
    registerImpMethod(L"setCharset", &VqsCSVStreamImp::setCharset, 1,
                      L"Set charset. See FileStream.writeMultibyte() for possible charsets.", L"");
    registerImpMethod(L"readLine", &VqsCSVStreamImp::readLine, 0,
                      L"Read and return a line of CSV file as an array of field values.", L"");
    registerImpMethod(L"writeLine", &VqsCSVStreamImp::writeLine, 1, L"Write an array of values to CSV file.",
                      L"writeLine(lineValuesArray)");
    constructorFunc = constructorFuncImp;
}

// Makes a blank object without a stream; readLine refuses it until the CSVStream method has
// attached one.
VqsValue VqsCSVStreamClass::constructorFuncImp()
{
    return VqsValue::newComplex(new VqsCSVStreamImp);
}

VqsCSVStreamClass vqsCSVStreamClass;

} // namespace Omrel::VQS
