/*
 * Renders the XML document fully in memory before the path is touched, so a failed rendering
 * leaves the file alone.
 */
#include "vqs/vqdocumentbytes.h"

#include "vqs/vqsafewrite.h"

#include <wx/xml/xml.h>

#include <cerrno>

size_t VqBytesOutputStream::OnSysWrite(const void* buffer, size_t size)
{
    bytes.append(static_cast<const char*>(buffer), size);
    return size;
}

bool xmlDocumentBytes(const wxXmlDocument& document, int indent, std::string& bytes)
{
    VqBytesOutputStream out;
    if (!document.Save(out, indent))
        return false;
    // Reached only after a successful save; a failed one leaves the caller's bytes unchanged.
    bytes = std::move(out.bytes);
    return true;
}

bool saveXmlDocument(const wxXmlDocument& document, const wxString& path, int indent)
{
    std::string bytes;
    if (!xmlDocumentBytes(document, indent, bytes)) {
        // No system call need have failed here, so errno could be stale.
        errno = EINVAL;
        return false;
    }
    return writeFileReplacing(std::string(path.utf8_str()), bytes);
}
