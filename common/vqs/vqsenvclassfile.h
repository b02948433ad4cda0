#pragma once
// One file of a class folder as every connecting application receives it: the file's name without
// its folder and its whole text. Plain texts, not script values: as a script object with two String
// properties each file held three property maps of a full node each, some 3.4 KB a file however
// small, all of them walked by every collection while the project was open.

#include "omrellib/_vector.h"

#include <memory>
#include <string>

namespace Omrel::VQS {

struct VqsEnvClassFile {
    std::wstring fileName;
    std::wstring xml;
};

// Shared: the combined list keeps the records it was built from when a folder is read again.
using VqsEnvClassFileRef = std::shared_ptr<const VqsEnvClassFile>;
using VqsEnvClassFiles = Containers::Vector<VqsEnvClassFileRef>;

} // namespace Omrel::VQS
