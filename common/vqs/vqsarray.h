#pragma once
// The script Array: an ordinary object whose elements are properties named by the decimal text
// of their index, plus the number property "length". A slot without a property is a hole (reads
// as null). Lengths and positions are signed 32-bit; writing an index at or past the length grows
// it; setting "length" deletes the index properties at or above it.

#include "vqs/vqsobject.h"

namespace Omrel::VQS {

class VqsFuncImp;

class VqsArrayImp : public VqsObjectImp {
public:
    VqsClassRTI* getClass() const override;
    std::wstring toString(VqsParserBase* parser) const override;
    std::wstring toPrintableString(int depth) const override;
    void setProperty(VqsParserBase* parser, const std::wstring& name, const VqsValue& value) override;

    // A new array of the values (objects shared, not copied); also during an analysis pass.
    static VqsValue createFromVector(const VqsValueVector& values);
    // "length" as a number truncated to a signed 32-bit integer.
    int length() const;
    // The elements of an array, or of any object with element names, present below index `count`,
    // in index order: one walk of the properties there are, however large the count (an agent may
    // announce any length).
    static VqsValueVector presentElements(const VqsObjectImp& object, int count);
    // The slots that printing and joining walk: the length, but inside a script-text scope no more
    // than the elements held.
    int walkLength() const;
    // The order of slots i and j for sort: holes last, nulls before them, then fn or the texts.
    int SortCompare(VqsParserBase* parser, VqsFuncImp* fn, int i, int j);

    // Script methods.
    VqsValue Array(VqsParserBase* parser, const VqsValueVector& args);
    VqsValue concat(VqsParserBase* parser, const VqsValueVector& args);
    VqsValue join(VqsParserBase* parser, const VqsValue& separator);
    VqsValue pop(VqsParserBase* parser);
    VqsValue push(VqsParserBase* parser, const VqsValueVector& items);
    VqsValue reverse(VqsParserBase* parser);
    VqsValue shift(VqsParserBase* parser);
    VqsValue slice(VqsParserBase* parser, const VqsValue& start, const VqsValue& end);
    VqsValue sort(VqsParserBase* parser, const VqsValue& comparefn);
    VqsValue splice(VqsParserBase* parser, const VqsValueVector& args);
    VqsValue unshift(VqsParserBase* parser, const VqsValueVector& items);

private:
    friend class VqsArrayClass;

    bool present(int index) const;
    VqsValue read(VqsParserBase* parser, int index) const;
    void write(VqsParserBase* parser, int index, const VqsValue& value);
    void erase(VqsParserBase* parser, int index);
    // Copies slot `from` to slot `to`, a hole as a hole.
    void move(VqsParserBase* parser, int from, int to);
    // Exchanges two slots, holes included.
    void exchange(VqsParserBase* parser, int lower, int upper);
    // The elements' texts joined by the separator; ownText: this array's own toString text is being
    // built, so that meeting it again inside is a cycle.
    std::wstring joined(VqsParserBase* parser, const std::wstring& separator, bool ownText) const;
};

class VqsArrayClass : public VqsObjectClass {
public:
    VqsArrayClass();
    static VqsValue constructorFuncImp();
};

extern VqsArrayClass vqsArrayClass;

} // namespace Omrel::VQS
