#pragma once
// The entries of a completion list, gathered from the engine's classes, from the properties of
// script objects and from the class descriptions of the application under test.

#include "vqs/vqsanalyse.h"

#include <string>

namespace Omrel::VQS {

class VqsClassRTI;
class VqsObjectImp;

using VqsAutoCompleteMap = Containers::Map<VqsAutoCompleteKey, VqsAutoCompleteItem>;

// A name already in the list takes the new kind.
void vqsAddCompletion(VqsAutoCompleteMap& list, const std::wstring& name, int32_t kind);

// The instance and class methods of cls, without its constructor method.
void vqsAddClassMethodCompletions(VqsAutoCompleteMap& list, VqsClassRTI* cls);

// Properties whose names can be typed (array indexes cannot); those holding a function as methods.
void vqsAddPropertyCompletions(VqsAutoCompleteMap& list, const VqsObjectImp& object);

// The described class of that name and each of its ancestors: methods and events, then properties.
void vqsAddDescribedClassCompletions(VqsAutoCompleteMap& list, const std::wstring& className);

// Every described class name, for a statement start.
void vqsAddDescribedClassNameCompletions(VqsAutoCompleteMap& list);

// Every class that "new" can build.
void vqsAddRegisteredClassNameCompletions(VqsAutoCompleteMap& list);

} // namespace Omrel::VQS
