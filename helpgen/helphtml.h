#pragma once
// HTML of the help book: escaping, and the frame that every page shares, generated or written by hand.

#include <string>

// Text for an HTML element or attribute: &, <, > and " escaped.
std::wstring htmlEscape(const std::wstring& text);

// A whole page as UTF-8: the head with the title and the style sheet, the bar of links to the
// book's parts, then the body. root leads from the page's folder to the help folder: "" or "../".
std::string helpPage(const std::wstring& title, const std::wstring& root, const std::wstring& body);

// The bar of links at the top of every page.
std::wstring helpBar(const std::wstring& root);
