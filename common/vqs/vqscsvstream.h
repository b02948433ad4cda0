#pragma once
// The script CSVStream: records of delimited fields, read from and written through an attached
// FileStream at that stream's position. A field may be enclosed; inside an enclosure delimiters and
// line ends are data and a doubled enclosure stands for one. The reader compares single bytes with
// the delimiter, enclosure and line-ending characters, so those are meant to be ASCII.

#include "vqs/vqsobject.h"

#include <wx/ffile.h>

#include <string>

namespace Omrel::VQS {

class VqsCSVStreamImp : public VqsObjectImp {
public:
    VqsClassRTI* getClass() const override;

    // Script methods.
    VqsValue CSVStream(VqsParserBase* parser, const VqsValue& stream);
    VqsValue getDelimiter(VqsParserBase* parser);
    VqsValue setDelimiter(VqsParserBase* parser, const VqsValue& value);
    VqsValue getEnclosure(VqsParserBase* parser);
    VqsValue setEnclosure(VqsParserBase* parser, const VqsValue& value);
    VqsValue getLineEnding(VqsParserBase* parser);
    VqsValue setLineEnding(VqsParserBase* parser, const VqsValue& value);
    VqsValue getCharset(VqsParserBase* parser);
    VqsValue setCharset(VqsParserBase* parser, const VqsValue& value);
    VqsValue readLine(VqsParserBase* parser);
    VqsValue writeLine(VqsParserBase* parser, const VqsValue& values);

    VqsValue fileStream;
    wxFFile* fileHandle = nullptr;
    wchar_t delimiter = 0;
    wchar_t enclosure = 0;
    std::wstring lineEnding;
    std::wstring charset;

private:
    // Whether the text must be enclosed: it holds the delimiter, the enclosure or a line-ending character.
    bool haveDelimiter(const std::wstring& text) const;
};

class VqsCSVStreamClass : public VqsObjectClass {
public:
    VqsCSVStreamClass();
    static VqsValue constructorFuncImp();
};

extern VqsCSVStreamClass vqsCSVStreamClass;

} // namespace Omrel::VQS
