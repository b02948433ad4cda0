#pragma once
// The body of the reference's index page: the classes, then every name the book explains with
// links to its places, for the names that several classes share.

#include <string>

std::wstring indexPageBody();
