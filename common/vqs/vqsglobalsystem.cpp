// The Global functions that read and change the environment and describe the operating system.
// Nothing here runs a command: the version comes from the kernel's own report.

#include "vqs/vqsglobal.h"
#include "vqs/vqsenvironment.h"
#include "vqs/vqsparserbase.h"

#include <wx/platinfo.h>

#include <sys/utsname.h>

#include <cstdlib>

namespace Omrel::VQS {

namespace {

// The choice is made by the compiler's platform macros, so it names the system the program was
// built for; a system without a branch here counts as plain Unix.
wxOperatingSystemId currentOsId()
{
#if defined(__linux__)
    return wxOS_UNIX_LINUX;
#elif defined(__APPLE__)
    return wxOS_MAC_OSX_DARWIN;
#elif defined(__FreeBSD__)
    return wxOS_UNIX_FREEBSD;
#else
    return wxOS_UNIX;
#endif
}

// "6.1" of a release such as "6.1.0-18-amd64".
std::wstring osVersion()
{
    utsname name{};
    long major = 0;
    long minor = 0;
    // When uname fails both numbers keep their 0 and the result is "0.0".
    if (uname(&name) == 0) {
        char* end = nullptr;
        major = std::strtol(name.release, &end, 10);
        // strtol leaves end at the first character it could not use. With "6.1.0-18-amd64" that is
        // the first dot, and the second call reads 1 and stops at the next dot. Without a dot
        // right after the major number the minor stays 0.
        if (*end == '.')
            minor = std::strtol(end + 1, nullptr, 10);
    }
    return std::to_wstring(major) + L"." + std::to_wstring(minor);
}

} // namespace

VqsValue VqsGlobalImp::getEnv(VqsParserBase* parser, const VqsValue& variable)
{
    // A variable for which no value is found gives the script an empty value. Analysis reads it
    // too, since reading changes nothing.
    const std::optional<std::wstring> value = vqsReadEnvironment(variable.toString(parser));
    return value ? VqsValue(*value) : VqsValue();
}

VqsValue VqsGlobalImp::putEnv(VqsParserBase* parser, const VqsValue& variable, const VqsValue& value)
{
    // Analysis must leave the environment of the process alone, so it reports false without
    // writing.
    if (parser->isAnalyseMode())
        return VqsValue(false);
    // An empty value is written as a text of no length, without asking toString for its text.
    return VqsValue(vqsWriteEnvironment(variable.toString(parser),
                                        value.isEmpty() ? std::wstring() : value.toString(parser)));
}

VqsValue VqsGlobalImp::getSysInfo(VqsParserBase* parser)
{
    const wxOperatingSystemId os = currentOsId();
    const VqsValue info = VqsValue::newComplex(new VqsObjectImp);
    info.setProperty(parser, L"OSFamily", VqsValue(wxPlatformInfo::GetOperatingSystemFamilyName(os).ToStdWstring()));
    info.setProperty(parser, L"OSVersion", VqsValue(osVersion()));
    info.setProperty(parser, L"OSName", VqsValue(wxPlatformInfo::GetOperatingSystemIdName(os).ToStdWstring()));
    return info;
}

} // namespace Omrel::VQS
