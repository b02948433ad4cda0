#pragma once
// Byte vectors written as hex text, script values built for the codec, and one-call encoding and
// decoding with a fresh codec, as a message uses it.

#include "support/value_builders.h"
#include "vqamfcodec.h"
#include "vqs/vqsarray.h"
#include "vqs/vqsdate.h"
#include "vqs/vqslocator.h"
#include "vqs/vqsobject.h"

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace amftest {

using namespace Omrel::VQS;
using Bytes = std::vector<unsigned char>;

// "04 BF FF" -> {0x04, 0xBF, 0xFF}; blanks are ignored.
inline Bytes bytes(const std::string& hex)
{
    Bytes out;
    std::istringstream in(hex);
    for (std::string pair; in >> pair;)
        out.push_back(static_cast<unsigned char>(std::stoul(pair, nullptr, 16)));
    return out;
}

// Hex text of a string's UTF-8 bytes, for writing byte vectors that hold names.
inline std::string text(const std::string& s)
{
    std::string hex;
    char pair[4];
    for (const unsigned char c : s) {
        std::snprintf(pair, sizeof pair, " %02X", c);
        hex += pair;
    }
    return hex;
}

inline std::string hex(const Bytes& b)
{
    std::string out;
    char pair[4];
    for (const unsigned char c : b) {
        std::snprintf(pair, sizeof pair, out.empty() ? "%02X" : " %02X", c);
        out += pair;
    }
    return out;
}

inline std::string hex(const Omrel::Containers::Vector<unsigned char>& b)
{
    return hex(Bytes(b.begin(), b.end()));
}

// A case's description as a test name.
inline std::string testName(const std::string& description)
{
    std::string name;
    for (const char c : description)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

inline Bytes encoded(const VqsValue& value, size_t limit = SIZE_MAX)
{
    AmfCodec codec;
    Omrel::Containers::Vector<unsigned char> out;
    codec.encode(value, out, limit);
    return Bytes(out.begin(), out.end());
}

// The decoded value, or the text "malformed" when the decoder refuses the bytes.
struct Decoded {
    bool ok;
    VqsValue value;
};

inline Decoded decoded(const Bytes& b)
{
    AmfCodec codec;
    Decoded result{false, VqsValue(1)};
    result.ok = codec.decode(b.data(), b.size(), result.value);
    return result;
}

using vqstest::arr;
using vqstest::obj;

inline VqsValue date(double ms)
{
    const VqsValue d = VqsDateClass::constructorFuncImp();
    static_cast<VqsDateImp*>(d.getImp())->setDateNumericMS(ms);
    return d;
}

// A locator of simple parts, each a class name and a name.
inline VqsValue locator(const std::vector<std::pair<std::wstring, std::wstring>>& parts)
{
    const VqsValue l = VqsLocatorClass::constructorFuncImp();
    for (const auto& [className, name] : parts)
        static_cast<VqsLocatorImp*>(l.getImp())->addPart(VqsValue(name), L"", className);
    return l;
}

inline VqsLocatorImp* locatorOf(const VqsValue& value)
{
    return value.getClass() == &vqsLocatorClass ? static_cast<VqsLocatorImp*>(value.getImp()) : nullptr;
}

} // namespace amftest
