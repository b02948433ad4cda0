#pragma once
// The String class behind every text value. A String's text is set when it is made (or by the
// constructor method) and never changed otherwise; methods that "change" a string return a new
// one. Each String also carries the plain property "length", which the methods never read.

#include "vqs/vqsobject.h"

#include <string>

namespace Omrel::VQS {

class VqsStringImp : public VqsObjectImp {
public:
    // The blank String of "new String": empty text, no "length" property yet.
    VqsStringImp() = default;
    // A copy of the text up to its first 0 character, with "length" set.
    explicit VqsStringImp(const wchar_t* text);

    VqsClassRTI* getClass() const override;
    std::wstring toString(VqsParserBase* parser) const override;
    double toNumber() const override;
    bool toBool() const override;
    bool isEqual(VqsRuntimeErrorObserver* observer, const VqsValue& value) const override;
    bool isEqualDeep(VqsRuntimeErrorObserver* observer, const VqsValue& value, DeepCompareSet& visited) const override;

    const std::wstring& text() const { return m_Text; }
    int length() const { return static_cast<int>(m_Text.size()); }

    // Script methods.
    VqsValue String(VqsParserBase* parser, const VqsValue& value);
    VqsValue valueOf(VqsParserBase* parser);
    VqsValue charAt(VqsParserBase* parser, const VqsValue& pos);
    VqsValue charCodeAt(VqsParserBase* parser, const VqsValue& pos);
    VqsValue concat(VqsParserBase* parser, const VqsValueVector& args);
    VqsValue indexOf(VqsParserBase* parser, const VqsValue& searchString, const VqsValue& position);
    VqsValue lastIndexOf(VqsParserBase* parser, const VqsValue& searchString, const VqsValue& position);
    VqsValue localeCompare(VqsParserBase* parser, const VqsValue& that);
    VqsValue replace(VqsParserBase* parser, const VqsValue& search, const VqsValue& replacement);
    VqsValue slice(VqsParserBase* parser, const VqsValue& start, const VqsValue& end);
    VqsValue split(VqsParserBase* parser, const VqsValue& separator, const VqsValue& limit);
    VqsValue substring(VqsParserBase* parser, const VqsValue& start, const VqsValue& end);
    VqsValue toLowerCase(VqsParserBase* parser);
    VqsValue toUpperCase(VqsParserBase* parser);

private:
    void setText(const wchar_t* text);

    std::wstring m_Text;
};

class VqsStringClass : public VqsObjectClass {
public:
    VqsStringClass();
    static VqsValue constructorFuncImp();
};

extern VqsStringClass vqsStringClass;

// "+" with a String on either side: the two texts joined into a new String.
void cstrBinOper(VqsRuntimeErrorObserver* observer, VqsValue& left, const VqsValue& right, VqsOperToken token);
// Comparisons: numeric when either side is a Number, else by character codes; null sorts first.
void cstrOperCmp(VqsRuntimeErrorObserver* observer, VqsValue& left, const VqsValue& right, VqsOperToken token);

} // namespace Omrel::VQS
