#pragma once
// Documents written into memory, to go to disk in one piece: the toolkit's writers hand their stream
// a few bytes at a time, and a file stream makes each piece a system call of its own.

#include <wx/stream.h>
#include <wx/string.h>

#include <string>

class wxXmlDocument;

// An output stream that appends what it takes to bytes.
class VqBytesOutputStream : public wxOutputStream {
public:
    std::string bytes;

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override;
};

// The document's text as its writer makes it, indented by indent spaces a level; false when the
// writer fails.
[[nodiscard]] bool xmlDocumentBytes(const wxXmlDocument& document, int indent, std::string& bytes);

// Writes the document to path as writeFileReplacing does: whole or not at all. On failure errno
// tells why.
[[nodiscard]] bool saveXmlDocument(const wxXmlDocument& document, const wxString& path, int indent);
