#pragma once
// The reference part of the help book: one page per class and the index, as the generator writes
// them into the help folder's "reference" folder, with the pages of the application's component classes.

#include "helpcomponents.h"

#include <filesystem>
#include <map>
#include <string>

// File name in the reference folder -> the page as UTF-8: the engine's classes, which must be
// registered, the application's component classes and the index of each.
std::map<std::string, std::string> referencePages(const std::vector<ComponentClass>& components);

// Puts the pages into the folder: a page whose file already holds it is left alone, so that
// builds running side by side need not write; other pages are replaced whole; HTML files of
// classes that are gone are removed. False with the reason in error when a step failed.
[[nodiscard]] bool writeReference(const std::filesystem::path& folder, const std::vector<ComponentClass>& components,
                                  std::string& error);
