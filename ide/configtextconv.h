#pragma once
// The encoding of the settings files that the shell reads and writes again (the preferences, the
// desktop file): read as the toolkit guesses it, always written as UTF-8.

#include <wx/convauto.h>

class ConfigTextConv : public wxMBConv {
public:
    // A character that UTF-8 cannot hold (past U+10FFFF, or half of a surrogate pair), which the
    // toolkit's reader lets through, reads as U+FFFD: otherwise the whole file could not be saved again.
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override;
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override;
    size_t GetMBNulLen() const override { return 1; }
    bool IsUTF8() const override { return true; }
    wxMBConv* Clone() const override { return new ConfigTextConv; }

private:
    wxConvAuto reader;
};
