// vqxml2html: converts a saved XML execution report into the HTML results page.
//   vqxml2html -i report.xml -o report.html
// Exit status: 0 written, 255 command line refused or help, 254 conversion failed (message on stdout).

#include "omrellib/_debug.h"
#include "omrellib/_exception.h"
#include "omrellib/_utf8.h"
#include "vqcharset.h"
#include "vqcmdline.h"
#include "vqfolders.h"
#include "vqprogramargs.h"
#include "vqstddescriptors.h"
#include "vqversion.h"
#include "vqxml2htmlconv.h"

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/filename.h>

#include <cstdio>
#include <iostream>

DBG_UNIT_REGISTER()

namespace {

const wxCmdLineEntryDesc cmdLineDesc[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "show this help message", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_OPTION, "i", "input", "Input XML file name", wxCMD_LINE_VAL_STRING, wxCMD_LINE_OPTION_MANDATORY},
    {wxCMD_LINE_OPTION, "o", "output", "Output HTML file name", wxCMD_LINE_VAL_STRING, wxCMD_LINE_OPTION_MANDATORY},
    wxCMD_LINE_DESC_END,
};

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
        Omrel::Debug::dbgTraceToTextFile(wxFileName(getLogDir(), L"vqxml2hmtl.log").GetFullPath().ToStdWstring());
        DBG_TRACE(L"vqxml2html.exe, Build %d", VQ_BUILD_NUMBER);
        wchar_t** args = argv;
        preprocessArgv(argc, args);

        wxCmdLineParser parser(argc, args);
        parser.SetDesc(cmdLineDesc);
        if (parser.Parse(true) != 0)
            return -1;
        wxString input;
        wxString output;
        if (!parser.Found(L"i", &input) || !parser.Found(L"o", &output))
            return -1;
        try {
            VqXml2Html converter;
            converter.process(input.ToStdWstring(), output.ToStdWstring());
        } catch (const Omrel::Exceptions::ExceptionBase& e) {
            std::fputs(Omrel::toUtf8(e.message).c_str(), stdout);
            std::fputs("\n", stdout);
            return -2;
        }
        return 0;
    }
};

wxIMPLEMENT_APP_NO_MAIN(MyApp);

int main(int argc, char** argv)
{
    keepStandardDescriptorsOpen();
    selectCharacterSet();
    ProgramArguments args(argc, argv);
    if (!args.refusal().empty()) {
        std::fprintf(stderr, "vqxml2html: %s\n", args.refusal().c_str());
        return 255;
    }
    return wxEntry(args.count(), args.values());
}
