#pragma once
// The one place that reports a class description the environment cannot use.

#include <cstddef>
#include <string>

namespace Omrel::VQS {

// Traces "Cannot load environment file " + path (and ": " and the reason when given) and reports it
// as an Error, at start-up once the run's messages are seen.
void loadEnvError(const std::wstring& path, const std::wstring& reason = {});

// Why a class file nested deeper than classes go is refused.
std::wstring tooDeepReason();

// A merged class cache that is not written: "Cannot save class cache " + path + ": " + reason.
void reportClassCacheNotSaved(const std::wstring& path, const std::wstring& reason);

// A merged class cache larger than a class file may be is not written.
void reportClassCacheTooLarge(const std::wstring& path, size_t maxBytes);

// Traces and reports a class description received from the application under test that is not
// taken, by the reason and the start of the text.
void receivedClassError(const std::wstring& reason, const std::wstring& text);

} // namespace Omrel::VQS
