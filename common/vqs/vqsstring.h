#pragma once
// The String class behind every text value. A String's text is set when it is made (or by the
// constructor method) and never changed otherwise; methods that "change" a string return a new
// one. Each String also carries the plain property "length", which the methods never read.

#include "vqs/vqsobject.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace Omrel::VQS {

// Characters that a String shares with the Strings made by appending to it. Each String reads its
// own prefix, which is never written again; the String whose text ends where the written part ends
// may append in place, so a text built piece by piece is copied a few times, not once per piece.
struct VqsStringChars {
    explicit VqsStringChars(size_t capacity) : chars(new wchar_t[capacity]), capacity(capacity) {}

    std::unique_ptr<wchar_t[]> chars;
    const size_t capacity;
    // Taken by compare-and-swap: strings of two interpreters may share characters.
    std::atomic<size_t> used{0};
};

class VqsStringImp : public VqsObjectImp {
public:
    // The blank String of "new String": empty text, no "length" property yet.
    VqsStringImp() = default;
    // A copy of the text up to its first 0 character, with "length" set.
    explicit VqsStringImp(std::wstring_view text);

    VqsClassRTI* getClass() const override;
    std::wstring toString(VqsParserBase* parser) const override;
    double toNumber() const override;
    bool toBool() const override;
    bool isEqual(VqsRuntimeErrorObserver* observer, const VqsValue& value) const override;
    bool isEqualDeep(VqsRuntimeErrorObserver* observer, const VqsValue& value, DeepCompareSet& visited) const override;

    std::wstring_view text() const { return m_Chars ? std::wstring_view(m_Chars->chars.get(), m_Length) : std::wstring_view(); }
    int length() const { return static_cast<int>(m_Length); }
    // A new String: this text followed by more, up to more's first 0 character.
    VqsValue concatenated(std::wstring_view more) const;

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
    void setText(std::wstring_view text);

    std::shared_ptr<VqsStringChars> m_Chars; // null for the empty text
    size_t m_Length = 0;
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
