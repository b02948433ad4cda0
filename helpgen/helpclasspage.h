#pragma once
// The body of a class's reference page: what the class registers, with the hand-written notes; the
// Global object's page adds the properties every Global object is born with.

#include <string>

namespace Omrel::VQS {
class VqsClassRTI;
} // namespace Omrel::VQS

std::wstring classPageBody(Omrel::VQS::VqsClassRTI& cls);
