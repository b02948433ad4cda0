#pragma once
// The reference pages of the application's component classes: one per class, with what it inherits,
// and the page that lists them all and says where an application's own classes come from.

#include "helpcomponents.h"

#include <string>
#include <vector>

inline const std::wstring helpComponentsPage = L"Components.html";

std::wstring componentPageBody(const std::vector<ComponentClass>& classes, const ComponentClass& cls);
std::wstring componentsIndexBody(const std::vector<ComponentClass>& classes);
