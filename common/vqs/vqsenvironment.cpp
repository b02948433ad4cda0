/*
 * Wraps wxGetEnv and wxSetEnv in one mutex, held until a value read has been copied into a
 * std::wstring, because the C library's environment may change under an unguarded reader.
 */
#include "vqs/vqsenvironment.h"

#include <wx/utils.h>

#include <mutex>

namespace Omrel::VQS {

namespace {
std::mutex environmentMutex;
} // namespace

std::optional<std::wstring> vqsReadEnvironment(const std::wstring& name)
{
    std::lock_guard<std::mutex> lock(environmentMutex);
    wxString value;
    if (name.empty() || !wxGetEnv(name, &value))
        return std::nullopt;
    return value.ToStdWstring();
}

bool vqsWriteEnvironment(const std::wstring& name, const std::wstring& value)
{
    std::lock_guard<std::mutex> lock(environmentMutex);
    return wxSetEnv(name, value);
}

} // namespace Omrel::VQS
