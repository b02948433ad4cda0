#pragma once
// Where the interpreter meets classes that other parts of the engine provide: Locator behind
// "->" and "=>", and the class descriptions of the application under test behind calls of their
// names. Until a class is there, using it is an error that says so.

#include "vqs/vqsvalue.h"

#include <string>

namespace Omrel::VQS {

bool vqsIsLocator(const VqsValue& value);
// A new Locator holding the parts of left, then those of right.
VqsValue vqsJoinLocators(const VqsValue& left, const VqsValue& right);

// Whether a class of the application under test has this name, and the Locator a call of it makes.
bool vqsDescribedClassExists(const std::wstring& name);
VqsValue vqsComposeDescribedLocator(const std::wstring& className, const VqsValueVector& args);

// The last part of a Locator, whose "automationClassName" names the application class the Locator
// designates; null for a Locator without parts.
VqsValue vqsLocatorLastPart(const VqsValue& locator);

} // namespace Omrel::VQS
