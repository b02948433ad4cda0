#pragma once
// The script FileStream: binary values of fixed width in the host's byte order, text in one of the
// charsets of vqscharset.h, and positioning, on one stdio stream opened in one of four modes.
// While the interpreter runs an analysis pass no file is touched.

#include "vqs/vqsobject.h"

#include <wx/ffile.h>

#include <cstddef>
#include <string>

namespace Omrel::VQS {

class VqsFileStreamImp : public VqsObjectImp {
public:
    ~VqsFileStreamImp() override;
    VqsClassRTI* getClass() const override;

    // Reads exactly count bytes or raises "Could not read file" (what was read stays consumed).
    void _read(void* buffer, size_t count);
    // Raises "Could not write file" when no file is open or the stream accepts none of the bytes.
    void _write(const void* data, size_t count);

    // Script methods.
    VqsValue FileStream(VqsParserBase* parser);
    VqsValue open(VqsParserBase* parser, const VqsValue& fileName, const VqsValue& mode);
    VqsValue close(VqsParserBase* parser);
    VqsValue getBytesAvailable(VqsParserBase* parser);
    VqsValue getPosition(VqsParserBase* parser);
    VqsValue setPosition(VqsParserBase* parser, const VqsValue& position);
    VqsValue readBoolean(VqsParserBase* parser);
    VqsValue readByte(VqsParserBase* parser);
    VqsValue readDouble(VqsParserBase* parser);
    VqsValue readFloat(VqsParserBase* parser);
    VqsValue readInt(VqsParserBase* parser);
    VqsValue readShort(VqsParserBase* parser);
    VqsValue readUnsignedByte(VqsParserBase* parser);
    VqsValue readUnsignedInt(VqsParserBase* parser);
    VqsValue readUnsignedShort(VqsParserBase* parser);
    VqsValue readUTFBytes(VqsParserBase* parser, const VqsValue& length);
    VqsValue readMultibyte(VqsParserBase* parser, const VqsValue& length, const VqsValue& charset);
    VqsValue writeBoolean(VqsParserBase* parser, const VqsValue& value);
    VqsValue writeByte(VqsParserBase* parser, const VqsValue& value);
    VqsValue writeDouble(VqsParserBase* parser, const VqsValue& value);
    VqsValue writeFloat(VqsParserBase* parser, const VqsValue& value);
    VqsValue writeInt(VqsParserBase* parser, const VqsValue& value);
    VqsValue writeShort(VqsParserBase* parser, const VqsValue& value);
    VqsValue writeUnsignedByte(VqsParserBase* parser, const VqsValue& value);
    VqsValue writeUnsignedInt(VqsParserBase* parser, const VqsValue& value);
    VqsValue writeUnsignedShort(VqsParserBase* parser, const VqsValue& value);
    VqsValue writeUTFBytes(VqsParserBase* parser, const VqsValue& text);
    VqsValue writeMultibyte(VqsParserBase* parser, const VqsValue& text, const VqsValue& charset);

    wxFFile file;

private:
    template <class T>
    T readValue();
    template <class T>
    void writeValue(T value);
};

class VqsFileStreamClass : public VqsObjectClass {
public:
    VqsFileStreamClass();
    static VqsValue constructorFuncImp();
};

extern VqsFileStreamClass vqsFileStreamClass;

} // namespace Omrel::VQS
