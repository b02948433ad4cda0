#pragma once
// Whole files read as bytes into one string of their size: no copies on the way, which for a file of
// megabytes cost more than reading it.

#include <string>

namespace Omrel::VQS {

enum class VqsFileRead { read, notOpened, notRead };

[[nodiscard]] VqsFileRead readFileBytes(const std::wstring& path, std::string& bytes);

} // namespace Omrel::VQS
