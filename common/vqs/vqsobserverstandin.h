#pragma once
// The error observer as far as the operator functions need it: the interpreter that reports to
// it, whose conversions (array texts under their recursion guard) they run on behalf of.
// The full observer, with syntax errors and warnings, belongs with the lexer.

namespace Omrel::VQS {

class VqsParserBase;

class VqsRuntimeErrorObserver {
public:
    virtual ~VqsRuntimeErrorObserver() = default;
    VqsParserBase* m_Parser = nullptr;
};

inline VqsParserBase* observerParser(const VqsRuntimeErrorObserver* observer)
{
    return observer ? observer->m_Parser : nullptr;
}

} // namespace Omrel::VQS
