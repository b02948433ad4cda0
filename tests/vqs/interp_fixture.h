#pragma once
// Scripts run through the interpreter's C++ interface: a cached script text, a parser with the
// default (throwing) observer or a recording one, and the globals read back afterwards.

#include "script_fixture.h"
#include "test_parser.h"
#include "vqs/vqsparser.h"
#include "vqs/vqsscriptthread.h"
#include "vqs/vqsvalueimp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace vqstest {

class Interp {
public:
    explicit Interp(const std::wstring& text, VqsRuntimeErrorObserver* observer = nullptr)
        : name(cacheScript(text)), stream(name),
          owned(std::make_unique<VqsParser>(observer ? observer : &defaultObserver)), parser(*owned)
    {
        registerClassesOnce();
        parser.setInput(&stream);
    }
    ~Interp()
    {
        owned.reset();
        // As after every run: objects in cycles go only through the collector.
        vqsComplexValueManager.GC();
        stream.setFileName(L"");
        vqsSourceProvider.discardFileContent(name);
    }

    VqsValue run()
    {
        VqsValue result;
        parser.run(result);
        return result;
    }

    VqsValue global(const std::wstring& var) const
    {
        VqsValue out;
        EXPECT_TRUE(parser.getVarValue(var, out)) << "no global " << std::string(var.begin(), var.end());
        return out;
    }
    bool has(const std::wstring& var) const
    {
        VqsValue out;
        return parser.getVarValue(var, out);
    }
    double num(const std::wstring& var) const { return global(var).toNumber(); }
    std::wstring str(const std::wstring& var) const { return global(var).toString(const_cast<VqsParser*>(&parser)); }

    // The text of the error that ends the run and the offset it names; empty when it runs through.
    std::wstring error(int* offset = nullptr)
    {
        try {
            run();
        } catch (const VqsExceptionWithPos& e) {
            if (offset)
                *offset = e.pos.m_Offset;
            return e.message;
        } catch (const VqsException& e) {
            return e.message;
        }
        return L"";
    }

    std::wstring name;
    VqsInputStream stream;
    VqsRuntimeErrorObserver defaultObserver;
    std::unique_ptr<VqsParser> owned;
    VqsParser& parser;
};

inline std::wstring w(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

} // namespace vqstest
