#pragma once
// FileStream and CSVStream objects on files in a test folder, called as a script calls them.

#include "vqs/vqsfilestream.h"

#include "support/temp_dir.h"
#include "test_parser.h"

#include <gtest/gtest.h>

#include <string>

class StreamTest : public ::testing::Test {
protected:
    Omrel::VQS::VqsValue newFileStream()
    {
        return Omrel::VQS::vqsFileStreamClass.constructorFunc().callMethod(&parser, L"FileStream", {});
    }
    // A FileStream opened on a file of the test folder.
    Omrel::VQS::VqsValue openFile(const std::string& name, const wchar_t* mode)
    {
        Omrel::VQS::VqsValue stream = newFileStream();
        stream.callMethod(&parser, L"open", {Omrel::VQS::VqsValue(path(name).wstring()), mode});
        return stream;
    }
    Omrel::VQS::VqsValue call(const Omrel::VQS::VqsValue& self, const wchar_t* method,
                              const Omrel::VQS::VqsValueVector& args = {})
    {
        return self.callMethod(&parser, method, args);
    }
    // The script error of a call as "Class: message", empty when it raises none.
    std::wstring errorOf(const Omrel::VQS::VqsValue& self, const wchar_t* method,
                         const Omrel::VQS::VqsValueVector& args = {})
    {
        return scriptErrorOf([&] { call(self, method, args); });
    }
    std::filesystem::path path(const std::string& name) const { return dir / name; }
    void writeBytes(const std::string& name, const std::string& bytes)
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string bytesOf(const std::string& name) const { return readFile(path(name)); }

    TempDir dir;
    TestParser parser;
};
