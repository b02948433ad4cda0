#pragma once
// The script RegExp: a pattern in the advanced syntax with the flags global, ignoreCase and
// multiLine. The object keeps its own copy of the pattern and flags; the properties "source",
// "global", "ignoreCase" and "multiLine" are plain copies that matching never reads, while
// "lastIndex" is where a global match starts and is written back after one.
//
// The compiled pattern is kept with the object after its first match and compiled again only when
// the constructor method sets a new pattern or another thread matches.

#include "vqs/vqsobject.h"
#include "vqs/vqsregexpengine.h"

#include <memory>
#include <string>

namespace Omrel::VQS {

class VqsRegExpImp : public VqsObjectImp {
public:
    VqsClassRTI* getClass() const override;
    std::wstring toString(VqsParserBase* parser) const override;
    std::wstring toPrintableString(int depth) const override;

    const std::wstring& source() const { return m_Source; }
    bool isGlobal() const { return m_Global; }
    bool isIgnoreCase() const { return m_IgnoreCase; }
    bool isMultiLine() const { return m_MultiLine; }

    // Script methods. RegExp is also what a regular-expression literal calls, with the pattern and
    // the flag letters as Strings, on an object made by the class's constructor function.
    VqsValue RegExp(VqsParserBase* parser, const VqsValue& pattern, const VqsValue& flags);
    VqsValue exec(VqsParserBase* parser, const VqsValue& string);
    VqsValue test(VqsParserBase* parser, const VqsValue& string);

private:
    // Compiled for the calling thread.
    const VqsCompiledRegExp& compiled();

    std::wstring m_Source; // empty when the object has no pattern
    bool m_Global = false;
    bool m_IgnoreCase = false;
    bool m_MultiLine = false;
    std::unique_ptr<VqsCompiledRegExp> m_Compiled;
};

class VqsRegExpClass : public VqsObjectClass {
public:
    VqsRegExpClass();
    // A RegExp without pattern, flags or properties; the constructor method fills it.
    static VqsValue constructorFuncImp();
};

extern VqsRegExpClass vqsRegExpClass;

} // namespace Omrel::VQS
