#include "vqsyserr.h"

#include <wx/log.h>

#include <cwctype>

wxString getSysErrMsg(const wxString& text, const wxString& detail)
{
    const unsigned long code = wxSysErrorCode();
    if (code != 0) {
        wxString message = wxSysErrorMsgStr(code);
        if (!message.empty())
            message[0] = static_cast<wxChar>(std::towupper(message[0].GetValue()));
        return text + wxS("\n\n") + message;
    }
    if (!detail.empty())
        return text + wxS("\n\n") + detail;
    return text;
}
