/*
 * Builds help pages by joining wide strings, turned into UTF-8 once at the end. helpPage sets the
 * bar from helpBar above the body. Of its arguments only the title is escaped, so root and body
 * must already be fit for HTML.
 */
#include "helphtml.h"

#include "omrellib/_utf8.h"

std::wstring htmlEscape(const std::wstring& text)
{
    std::wstring out;
    // One pass over the input, so the ampersand of an inserted entity is not escaped again. Single
    // quotes pass unchanged, so attributes that take this text need double quotes.
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::wstring helpBar(const std::wstring& root)
{
    return L"<div class=\"bar\"><a href=\"" + root + L"Contents.html\">Vanquil Help</a>"
           L" <a href=\"" + root + L"getting-started.html\">Getting started</a>"
           L" <a href=\"" + root + L"language.html\">Language</a>"
           L" <a href=\"" + root + L"reference/Global.html\">Global functions</a>"
           L" <a href=\"" + root + L"reference/Index.html\">Reference index</a>"
           L" <a href=\"" + root + L"command-line.html\">Command line</a></div>";
}

std::string helpPage(const std::wstring& title, const std::wstring& root, const std::wstring& body)
{
    return Omrel::toUtf8(L"<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                         htmlEscape(title) + L" - Vanquil Help</title>\n<link rel=\"stylesheet\" href=\"" + root +
                         L"style.css\">\n</head>\n<body>\n" + helpBar(root) + L"\n<div class=\"page\">\n" + body +
                         L"</div>\n</body>\n</html>\n");
}
