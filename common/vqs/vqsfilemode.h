#pragma once
// The FileMode object: the four mode texts that FileStream.open accepts.

namespace Omrel::VQS {

class VqsComplexValueImp;

// Builds a FileMode object and stores it as the "FileMode" property of the object.
void createFileModes(VqsComplexValueImp& object);

} // namespace Omrel::VQS
