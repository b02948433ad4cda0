/*
 * Joins a failure sentence, a blank line and a reason into one message, where a system error code
 * other than 0 takes precedence over the caller's detail.
 */
#include "vqsyserr.h"

#include <wx/log.h>

#include <cwctype>

wxString getSysErrMsg(const wxString& text, const wxString& detail)
{
    return getSysErrMsg(text, wxSysErrorCode(), detail);
}

wxString getSysErrMsg(const wxString& text, unsigned long code, const wxString& detail)
{
    if (code != 0)
        return text + wxS("\n\n") + sysErrorText(code);
    if (!detail.empty())
        return text + wxS("\n\n") + detail;
    return text;
}

wxString sysErrorText(unsigned long code)
{
    wxString message = wxSysErrorMsgStr(code);
    // The message may be empty, and then there is no first character to capitalize.
    if (!message.empty())
        message[0] = static_cast<wxChar>(std::towupper(message[0].GetValue()));
    return message;
}
