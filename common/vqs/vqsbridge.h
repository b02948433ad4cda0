#pragma once
// Where the interpreter meets Locator and the class descriptions of the application under test:
// the operands of "->" and "=>", and calls named after a described class.

#include "vqs/vqsvalue.h"

#include <string>

namespace Omrel::VQS {

bool vqsIsLocator(const VqsValue& value);
// A new Locator holding the parts of left, then those of right; neither changes.
VqsValue vqsJoinLocators(const VqsValue& left, const VqsValue& right);

// Whether a class of the application under test has this name, and the Locator a call of it
// makes: one part named by the first argument, indexed by the text of the second.
bool vqsDescribedClassExists(const std::wstring& name);
VqsValue vqsComposeDescribedLocator(const std::wstring& className, const VqsValueVector& args);

// The last part of a Locator, whose "automationClassName" names the application class the Locator
// designates; null for a Locator without parts.
VqsValue vqsLocatorLastPart(const VqsValue& locator);

} // namespace Omrel::VQS
