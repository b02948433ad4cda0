// vqxml2html: converts a saved XML execution report into the HTML results page.
//   vqxml2html -i report.xml -o report.html
// Exit status: 0 written, 255 command line refused or help, 254 conversion failed (message on stdout,
// or on stderr where stdout is the report).

#include "omrellib/_debug.h"
#include "omrellib/_exception.h"
#include "omrellib/_utf8.h"
#include "vqcharset.h"
#include "vqcmdline.h"
#include "vqfileidentity.h"
#include "vqfolders.h"
#include "vqprogramargs.h"
#include "vqs/vqsinheritance.h"
#include "vqstddescriptors.h"
#include "vqversion.h"
#include "vqxml2htmlconv.h"

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/filename.h>

#include <cstdio>
#include <iostream>
#include <optional>

DBG_UNIT_REGISTER()

namespace {

const wxCmdLineEntryDesc cmdLineDesc[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "show this help message", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_OPTION, "i", "input", "Input XML file name", wxCMD_LINE_VAL_STRING, wxCMD_LINE_OPTION_MANDATORY},
    {wxCMD_LINE_OPTION, "o", "output", "Output HTML file name", wxCMD_LINE_VAL_STRING, wxCMD_LINE_OPTION_MANDATORY},
    wxCMD_LINE_DESC_END,
};

// The tool's trace log, emptied as it opens: never the report it converts.
void startTraceLog(const wxString& input)
{
    const wxString log = wxFileName(getLogDir(), L"vqxml2hmtl.log").GetFullPath();
    if (input.empty() || !sameKeptFile(identify(log), identify(input)))
        Omrel::Debug::dbgTraceToTextFile(log.ToStdWstring());
}

// A failure is said on standard output; where that is the report, on standard error; where both
// are, nowhere.
void printFailure(const std::wstring& message, const wxString& input)
{
    const std::optional<FileIdentity> report = identify(input);
    for (std::FILE* stream : {stdout, stderr})
        if (!sameKeptFile(identifyDescriptor(fileno(stream)), report)) {
            std::fputs(Omrel::toUtf8(message).c_str(), stream);
            std::fputs("\n", stream);
            return;
        }
}

} // namespace

class MyApp : public wxAppConsole {
public:
    bool OnInit() override
    {
        SetVendorName(L"Vanquil");
        SetAppName(L"vqxml2html");
        return true;
    }

    int OnRun() override
    {
        wchar_t** args = argv;
        preprocessArgv(argc, args);

        // The line first: the log must know the report, also on a line that is refused.
        wxCmdLineParser parser(argc, args);
        parser.SetDesc(cmdLineDesc);
        const int parsed = parser.Parse(true);
        wxString input;
        const bool haveInput = parser.Found(L"i", &input);
        startTraceLog(input);
        DBG_TRACE(L"vqxml2html.exe, Build %d", VQ_BUILD_NUMBER);
        wxString output;
        if (parsed != 0 || !haveInput || !parser.Found(L"o", &output))
            return -1;
        try {
            VqXml2Html converter;
            converter.process(input.ToStdWstring(), output.ToStdWstring());
        } catch (const Omrel::Exceptions::ExceptionBase& e) {
            printFailure(e.message, input);
            return -2;
        }
        return 0;
    }
};

wxIMPLEMENT_APP_NO_MAIN(MyApp);

int main(int argc, char** argv)
{
    // A page past the file-size limit fails as a full disk does, keeping the old one.
    Omrel::VQS::catchFileSizeSignal();
    keepStandardDescriptorsOpen();
    selectCharacterSet();
    ProgramArguments args(argc, argv);
    if (!args.refusal().empty()) {
        std::fprintf(stderr, "vqxml2html: %s\n", args.refusal().c_str());
        return 255;
    }
    return wxEntry(args.count(), args.values());
}
