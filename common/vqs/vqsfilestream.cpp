/*
 * Implements the script's FileStream on one wxFFile that the open, read, write and position
 * methods share. A script calls open first, which closes the previous file and attaches a new
 * stream; numbers then pass through readValue and writeValue as raw bytes, and text through
 * readMultibyte and writeMultibyte with a charset conversion. Failures are raised as script
 * errors. In an analysis pass the methods return before touching the file, the readers with a
 * placeholder of the type they would normally give. VqsFileStreamClass registers the methods under
 * their script names.
 */
#include "vqs/vqsfilestream.h"

#include "vqs/vqscharset.h"
#include "vqs/vqserror.h"
#include "vqs/vqsfileopen.h"
#include "vqs/vqsparserbase.h"
#include "vqs/vqsstopcheck.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Omrel::VQS {

namespace {

// A null parser counts as a normal run, so the file is used.
bool analysing(const VqsParserBase* parser)
{
    return parser && parser->isAnalyseMode();
}

// The mode texts of FileMode and their stdio modes; "update" truncates.
struct FileModeEntry {
    const wchar_t* name;
    const char* stdioMode;
};
constexpr FileModeEntry fileModes[] = {
    {L"read", "rb"},
    {L"write", "wb"},
    {L"append", "ab"},
    {L"update", "w+b"},
};

// Largest count read into the buffer at a time, so a huge length costs memory only as the file has bytes.
constexpr size_t readChunk = 64 * 1024;

// Closes through stdio directly: the toolkit's wrapper keeps a stream that failed to close as open.
bool closeFile(wxFFile& file)
{
    // Nothing open counts as success, so a script may close twice, and the destructor may run
    // after close.
    if (!file.IsOpened())
        return true;
    FILE* stream = file.fp();
    // Detached before fclose, which ends the stream even when it reports failure; a wxFFile still
    // holding it would close it a second time.
    file.Detach();
    return std::fclose(stream) == 0;
}

} // namespace

// The result is dropped, so a failure to flush buffered bytes goes unreported here; a script
// learns of it only by calling close itself.
VqsFileStreamImp::~VqsFileStreamImp()
{
    closeFile(file);
}

VqsClassRTI* VqsFileStreamImp::getClass() const
{
    return &vqsFileStreamClass;
}

void VqsFileStreamImp::_read(void* buffer, size_t count)
{
    if (!file.IsOpened() || file.Read(buffer, count) != count)
        throwVqsError(L"Could not read file");
}

void VqsFileStreamImp::_write(const void* data, size_t count)
{
    if (!file.IsOpened() || (count > 0 && file.Write(data, count) == 0))
        throwVqsError(L"Could not write file");
}

// Copies the file's bytes straight into the value, so the type sets both the width and the
// meaning. The bytes 01 00 read as uint16_t give 1 on a little-endian host and 256 on a big-endian
// one.
template <class T>
T VqsFileStreamImp::readValue()
{
    T value;
    _read(&value, sizeof value);
    return value;
}

// The argument's type decides how many bytes go out, which is why callers cast first: an int
// passed without a cast would write four bytes where writeByte wants one.
template <class T>
void VqsFileStreamImp::writeValue(T value)
{
    _write(&value, sizeof value);
}

// The object exists by the time this runs, so it just hands itself back.
VqsValue VqsFileStreamImp::FileStream(VqsParserBase*)
{
    return thisValue();
}

VqsValue VqsFileStreamImp::open(VqsParserBase* parser, const VqsValue& fileName, const VqsValue& mode)
{
    // Stored before the analysis check, so both properties are also there in an analysis pass, and
    // they stay set if the open below fails.
    storeProp(L"fileName", fileName);
    storeProp(L"mode", mode);
    if (analysing(parser))
        return {};
    const std::wstring modeText = mode.toString(parser);
    // The match is exact, case included: "read" is found, "Read" is not.
    const auto* entry = std::find_if(std::begin(fileModes), std::end(fileModes),
                                     [&](const FileModeEntry& e) { return modeText == e.name; });
    if (entry == std::end(fileModes))
        throwVqsTypeError(L"Invalid file mode");
    // Comes after the mode check, so an invalid mode leaves the current file open. A failed open
    // below, however, leaves the object with no file at all.
    closeFile(file);
    const wxString name(fileName.toString(parser));
    std::FILE* stream = openWithoutWaiting(name, entry->stdioMode, VqsFileKinds::noPipes);
    if (!stream) {
        // Logs the system's reason from errno, so it must directly follow the failed open; the
        // script error carries only a fixed text.
        wxLogSysError(wxS("can't open file '%s'"), name);
        throwVqsError(L"Could not open specified file");
    }
    // From here on the wxFFile owns the stream, until closeFile detaches it.
    file.Attach(stream, name);
    return {};
}

// An error here means fclose failed, for instance because buffered bytes could not be written. The
// stream is gone even then, so a second close succeeds.
VqsValue VqsFileStreamImp::close(VqsParserBase* parser)
{
    if (!analysing(parser) && !closeFile(file))
        throwVqsError(L"Could not close file");
    return {};
}

VqsValue VqsFileStreamImp::getBytesAvailable(VqsParserBase* parser)
{
    if (analysing(parser) || !file.IsOpened())
        return 0;
    // At position 40 in a file of 100 bytes the result is 60. A stream whose position or length
    // can't be told, such as some devices, gives 0 instead of an error.
    const wxFileOffset position = file.Tell();
    const wxFileOffset length = file.Length();
    if (position == wxInvalidOffset || length == wxInvalidOffset)
        return 0;
    return static_cast<double>(length - position);
}

VqsValue VqsFileStreamImp::getPosition(VqsParserBase* parser)
{
    if (analysing(parser))
        return 0;
    // Gives -1 when no file is open or the position can't be told. The result is a double, which
    // holds offsets exactly up to 2^53.
    return static_cast<double>(file.IsOpened() ? file.Tell() : wxInvalidOffset);
}

VqsValue VqsFileStreamImp::setPosition(VqsParserBase* parser, const VqsValue& position)
{
    if (analysing(parser))
        return {};
    // Fractions are cut towards zero: 7.9 seeks to 7, and -0.5 becomes a zero that passes the
    // check, while -1 is refused. The upper bound is 2^63, which a double holds exactly, so the
    // strict comparison keeps the cast below in range.
    const double offset = std::trunc(position.toNumber());
    // Offsets past the 64-bit range cannot be sought; NaN fails every comparison.
    const bool valid = offset >= 0 && offset < 9223372036854775808.0;
    if (!valid || !file.IsOpened() || !file.Seek(static_cast<wxFileOffset>(offset), wxFromStart))
        throwVqsError(L"Could not set position");
    return {};
}

// Any byte other than 0 reads as true, though writeBoolean writes only 0 or 1.
VqsValue VqsFileStreamImp::readBoolean(VqsParserBase* parser)
{
    return analysing(parser) ? false : readValue<uint8_t>() != 0;
}

// Signed: the byte FF gives -1 here and 255 in readUnsignedByte.
VqsValue VqsFileStreamImp::readByte(VqsParserBase* parser)
{
    return analysing(parser) ? 0 : readValue<int8_t>();
}

VqsValue VqsFileStreamImp::readDouble(VqsParserBase* parser)
{
    return analysing(parser) ? 0.0 : readValue<double>();
}

// Widened to double without loss; a value that writeFloat rounded stays rounded.
VqsValue VqsFileStreamImp::readFloat(VqsParserBase* parser)
{
    return analysing(parser) ? 0.0 : static_cast<double>(readValue<float>());
}

VqsValue VqsFileStreamImp::readInt(VqsParserBase* parser)
{
    return analysing(parser) ? 0 : readValue<int32_t>();
}

VqsValue VqsFileStreamImp::readShort(VqsParserBase* parser)
{
    return analysing(parser) ? 0 : readValue<int16_t>();
}

VqsValue VqsFileStreamImp::readUnsignedByte(VqsParserBase* parser)
{
    return analysing(parser) ? 0 : readValue<uint8_t>();
}

// Returned as a double because the upper half of the range doesn't fit a signed 32-bit integer:
// four FF bytes give 4294967295, where readInt gives -1.
VqsValue VqsFileStreamImp::readUnsignedInt(VqsParserBase* parser)
{
    return analysing(parser) ? 0.0 : static_cast<double>(readValue<uint32_t>());
}

VqsValue VqsFileStreamImp::readUnsignedShort(VqsParserBase* parser)
{
    return analysing(parser) ? 0 : readValue<uint16_t>();
}

// The length counts bytes, not characters: "é" takes two in UTF-8, so asking for one would split
// it.
VqsValue VqsFileStreamImp::readUTFBytes(VqsParserBase* parser, const VqsValue& length)
{
    return readMultibyte(parser, length, L"utf-8");
}

// Collects the requested number of bytes chunk by chunk, then decodes them in one go, so a
// character that straddles two chunks is still decoded whole.
VqsValue VqsFileStreamImp::readMultibyte(VqsParserBase* parser, const VqsValue& length, const VqsValue& charset)
{
    if (analysing(parser))
        return L"";
    if (!length.isNumericType())
        throwVqsTypeError(L"length must be numeric");
    const double requested = length.toNumber();
    // Written as a negated range test so that NaN is refused as well. A fraction is dropped by the
    // cast below: 2.9 asks for 2 bytes.
    if (!(requested >= 0 && requested <= 2147483647.0))
        throwVqsError(L"Invalid length");
    const auto count = static_cast<size_t>(requested);
    std::string bytes;
    bytes.reserve(std::min(count, readChunk));
    // A length of 150000 is read as 65536, 65536 and 18928 bytes. A length of 0 skips the loop and
    // yields empty input for the decoder, even with no file open.
    while (bytes.size() < count && file.IsOpened()) {
        // Skipped before the first chunk, so a read of up to 65536 bytes makes no stop check.
        if (!bytes.empty())
            checkStop(parser); // from a device the read lasts as long as the length asks
        const size_t chunk = std::min(count - bytes.size(), readChunk);
        const size_t start = bytes.size();
        // Makes room for a full chunk, then cuts back to what arrived, so the size is always the
        // count of bytes really read.
        bytes.resize(start + chunk);
        const size_t got = file.Read(bytes.data() + start, chunk);
        bytes.resize(start + got);
        if (got < chunk)
            break;
    }
    // A short read is an error, not a shorter text; the bytes taken so far are dropped and the
    // position stays past them.
    if (bytes.size() < count)
        throwVqsError(L"Cannot read file");
    // Looked up after the read, so an error raised from here on finds the position already moved.
    const std::wstring charsetName = charset.toString(parser);
    return decodeCharsetBytes(getCharsetConv(charsetName), charsetName, bytes.data(), bytes.size());
}

VqsValue VqsFileStreamImp::writeBoolean(VqsParserBase* parser, const VqsValue& value)
{
    if (!analysing(parser))
        writeValue<uint8_t>(value.toBool() ? 1 : 0);
    return {};
}

// Only the low 8 bits are kept: 300 is written as 44, and 200 as the byte C8, which readByte
// returns as -56.
VqsValue VqsFileStreamImp::writeByte(VqsParserBase* parser, const VqsValue& value)
{
    if (!analysing(parser))
        writeValue(static_cast<int8_t>(value.toInt32()));
    return {};
}

VqsValue VqsFileStreamImp::writeDouble(VqsParserBase* parser, const VqsValue& value)
{
    if (!analysing(parser))
        writeValue(value.toNumber());
    return {};
}

// Rounds to the nearest 32-bit value, so 0.1 comes back from readFloat as about 0.100000001.
VqsValue VqsFileStreamImp::writeFloat(VqsParserBase* parser, const VqsValue& value)
{
    if (!analysing(parser))
        writeValue(static_cast<float>(value.toNumber()));
    return {};
}

VqsValue VqsFileStreamImp::writeInt(VqsParserBase* parser, const VqsValue& value)
{
    if (!analysing(parser))
        writeValue(static_cast<int32_t>(value.toInt32()));
    return {};
}

// Keeps the low 16 bits: 40000 is written as the bytes of -25536, which readUnsignedShort returns
// as 40000.
VqsValue VqsFileStreamImp::writeShort(VqsParserBase* parser, const VqsValue& value)
{
    if (!analysing(parser))
        writeValue(static_cast<int16_t>(value.toInt32()));
    return {};
}

// Puts the same byte in the file as writeByte does for the same value; the signed and unsigned
// forms differ only when read back.
VqsValue VqsFileStreamImp::writeUnsignedByte(VqsParserBase* parser, const VqsValue& value)
{
    if (!analysing(parser))
        writeValue(static_cast<uint8_t>(value.toInt32()));
    return {};
}

VqsValue VqsFileStreamImp::writeUnsignedInt(VqsParserBase* parser, const VqsValue& value)
{
    if (analysing(parser))
        return {};
    // Uses toNumber because toInt32 can't express values above 2147483647. The limits must be
    // applied before the cast, which is undefined for a double out of range: -5 writes 0,
    // 5000000000 writes 4294967295, and 3.7 writes 3.
    const double number = value.toNumber();
    // Saturates rather than wrapping; NaN writes 0.
    const double clamped = std::isnan(number) ? 0.0 : std::clamp(number, 0.0, 4294967295.0);
    writeValue(static_cast<uint32_t>(clamped));
    return {};
}

// Wraps, unlike writeUnsignedInt: 70000 is written as 4464 and -1 as 65535.
VqsValue VqsFileStreamImp::writeUnsignedShort(VqsParserBase* parser, const VqsValue& value)
{
    if (!analysing(parser))
        writeValue(static_cast<uint16_t>(value.toInt32()));
    return {};
}

VqsValue VqsFileStreamImp::writeUTFBytes(VqsParserBase* parser, const VqsValue& text)
{
    return writeMultibyte(parser, text, L"utf-8");
}

// Writes the encoded bytes alone, with no length or terminator, so whoever reads the text back
// must know its size in bytes.
VqsValue VqsFileStreamImp::writeMultibyte(VqsParserBase* parser, const VqsValue& text, const VqsValue& charset)
{
    if (analysing(parser))
        return {};
    const std::wstring charsetName = charset.toString(parser);
    const wxMBConv& conv = getCharsetConv(charsetName);
    // The whole text is encoded before anything is written, so an error in encoding leaves the
    // file as it was.
    const std::string bytes = encodeCharsetText(conv, charsetName, text.toString(parser));
    // Nothing to write is no error, even with no file open.
    if (bytes.empty())
        return {};
    if (!file.IsOpened() || file.Write(bytes.data(), bytes.size()) != bytes.size())
        throwVqsError(L"Could not write file");
    return {};
}

// Sets up what scripts see of the class. The number after each method pointer is the count of
// script arguments, without the parser: 2 for open, 0 for close. It has to change together with
// the method's parameters.
VqsFileStreamClass::VqsFileStreamClass()
{
    setName(L"FileStream", L"object");
    description = L"FileStream object is used for reading and writting files.";
    // Takes out two inherited entries; the constructor is registered under the class's own name
    // instead.
    unregisterMethod(L"Object");
    unregisterMethod(L"toString");
    registerImpMethod(L"FileStream", &VqsFileStreamImp::FileStream, 0, L"Create a FileStream object.", L"");
    registerImpMethod(L"open", &VqsFileStreamImp::open, 2,
                      L"Open a file. mode is one of FileMode.READ,FileMode.WRITE,FileMode.APPEND,FileMode.UPDATE",
                      L"open(fileName, mode)");
    registerImpMethod(L"close", &VqsFileStreamImp::close, 0, L"Close the file", L"");
    registerImpMethod(L"getBytesAvailable", &VqsFileStreamImp::getBytesAvailable, 0,
                      L"Returns number of bytes available for reading", L"");
    registerImpMethod(L"getPosition", &VqsFileStreamImp::getPosition, 0, L"Returns current file position", L"");
    registerImpMethod(L"setPosition", &VqsFileStreamImp::setPosition, 1, L"Sets current file position", L"");
    registerImpMethod(L"readBoolean", &VqsFileStreamImp::readBoolean, 0, L"Reads a boolean value", L"");
    registerImpMethod(L"readByte", &VqsFileStreamImp::readByte, 0, L"Reads a signed byte value", L"");
    registerImpMethod(L"readDouble", &VqsFileStreamImp::readDouble, 0, L"Reads a 64 bit floating point value", L"");
    registerImpMethod(L"readFloat", &VqsFileStreamImp::readFloat, 0, L"Reads a 32 bit floating point value", L"");
    registerImpMethod(L"readInt", &VqsFileStreamImp::readInt, 0, L"Reads a signed 32 bit integer value", L"");
    registerImpMethod(L"readShort", &VqsFileStreamImp::readShort, 0, L"Reads a signed 16 bit integer value", L"");
    registerImpMethod(L"readUnsignedByte", &VqsFileStreamImp::readUnsignedByte, 0, L"Reads an unsigned byte value",
                      L"");
    registerImpMethod(L"readUnsignedInt", &VqsFileStreamImp::readUnsignedInt, 0,
                      L"Reads an unsigned 32 bit integer value", L"");
    registerImpMethod(L"readUnsignedShort", &VqsFileStreamImp::readUnsignedShort, 0,
                      L"Reads an unsigned 16 bit integer value", L"");
    registerImpMethod(L"readUTFBytes", &VqsFileStreamImp::readUTFBytes, 1,
                      L"Reads a sequence of UTF-8 bytes of specified length and returns a String",
                      L"readUTFBytes(length)");
    registerImpMethod(L"readMultibyte", &VqsFileStreamImp::readMultibyte, 2,
                      L"Reads a sequence of length bytes using specified charset and returns a String. Possible "
                      L"charsets are iso-8859-1 and utf-8",
                      L"readMultibyte(length,charset");
    registerImpMethod(L"writeBoolean", &VqsFileStreamImp::writeBoolean, 1, L"Writes a boolean value", L"");
    registerImpMethod(L"writeByte", &VqsFileStreamImp::writeByte, 1, L"Writes a signed byte value", L"");
    registerImpMethod(L"writeDouble", &VqsFileStreamImp::writeDouble, 1, L"Writes a 64 bit floating point value",
                      L"");
    registerImpMethod(L"writeFloat", &VqsFileStreamImp::writeFloat, 1, L"Writes a 32 bit floating point value", L"");
    registerImpMethod(L"writeInt", &VqsFileStreamImp::writeInt, 1, L"Writes a signed 32 bit integer value", L"");
    registerImpMethod(L"writeShort", &VqsFileStreamImp::writeShort, 1, L"Writes a signed 16 bit integer value", L"");
    registerImpMethod(L"writeUnsignedByte", &VqsFileStreamImp::writeUnsignedByte, 1, L"Writes an unsigned byte value",
                      L"");
    registerImpMethod(L"writeUnsignedInt", &VqsFileStreamImp::writeUnsignedInt, 1,
                      L"Writes an unsigned 32 bit integer value", L"");
    registerImpMethod(L"writeUnsignedShort", &VqsFileStreamImp::writeUnsignedShort, 1,
                      L"Writes an unsigned 16 bit integer value", L"");
    registerImpMethod(L"writeUTFBytes", &VqsFileStreamImp::writeUTFBytes, 1, L"Writes a String in UTF-8 encoding",
                      L"");
    registerImpMethod(L"writeMultibyte", &VqsFileStreamImp::writeMultibyte, 2,
                      L"Writes a String in specified charset encoding. Possible charsets are iso-8859-1 and utf-8",
                      L"writeMultibyte(string,charset");
    constructorFunc = constructorFuncImp;
}

// Each call makes a separate object with no file attached, so its reads and writes raise errors
// until open succeeds.
VqsValue VqsFileStreamClass::constructorFuncImp()
{
    return VqsValue::newComplex(new VqsFileStreamImp);
}

// The one instance that getClass points to for every stream object; being a global, it registers
// its methods during static initialisation.
VqsFileStreamClass vqsFileStreamClass;

} // namespace Omrel::VQS
