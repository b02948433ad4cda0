// vqxml2html: converts a saved XML execution report into the HTML results page.
//   vqxml2html -i report.xml -o report.html
// Exit status: 0 written, 255 command line refused or help (usage on stderr, or on stdout where stderr
// is the report), 254 conversion failed (message on stdout, or on stderr where stdout is the report).

#include "omrellib/_debug.h"
#include "omrellib/_exception.h"
#include "omrellib/_utf8.h"
#include "besideinput.h"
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
#include <wx/msgout.h>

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

// The tool's trace log, emptied as it opens: never a report the line may name.
void startTraceLog(const std::vector<std::string>& inputs)
{
    const wxString log = wxFileName(getLogDir(), L"vqxml2hmtl.log").GetFullPath();
    const std::optional<FileIdentity> logFile = identify(log);
    for (const std::string& input : inputs)
        if (sameKeptFile(logFile, identifyPath(input)))
            return;
    Omrel::Debug::dbgTraceToTextFile(log.ToStdWstring());
}

// A failure is said on standard output; where that is the report, on standard error; where both
// are, nowhere.
void printFailure(const std::wstring& message, const wxString& input)
{
    sayBesideInputs(Omrel::toUtf8(message) + "\n", {stdout, stderr}, {input.utf8_string()});
}

// The usage and error texts of the toolkit's parser, kept while this lives instead of printed on
// standard error, which may be the report the line names.
class ParserMessages : public wxMessageOutput {
public:
    ParserMessages() : previous(wxMessageOutput::Set(this)) {}
    ~ParserMessages() override { wxMessageOutput::Set(previous); }
    ParserMessages(const ParserMessages&) = delete;
    ParserMessages& operator=(const ParserMessages&) = delete;

    std::string text;

protected:
    void Output(const wxString& message) override { text += message.utf8_string(); }

private:
    wxMessageOutput* previous;
};

// Parses the line as Parse(true) does, keeping what the parser says in said.
int parseKeepingMessages(wxCmdLineParser& parser, std::string& said)
{
    ParserMessages messages;
    const int parsed = parser.Parse(true);
    said = messages.text;
    return parsed;
}

// What the line refused is said on standard error; where that is the report, on standard output.
void printRefusal(const std::string& text, const std::vector<std::string>& inputs)
{
    sayBesideInputs(text, {stderr, stdout}, inputs);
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
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i)
            arguments.push_back(Omrel::toUtf8(args[i]));
        // Before anything is written: the log and the usage must know the report, also on a line
        // that is refused before its input option.
        const std::vector<std::string> inputs = namedInputs(arguments);

        wxCmdLineParser parser(argc, args);
        parser.SetDesc(cmdLineDesc);
        std::string said;
        const int parsed = parseKeepingMessages(parser, said);
        wxString input;
        const bool haveInput = parser.Found(L"i", &input);
        startTraceLog(inputs);
        DBG_TRACE(L"vqxml2html.exe, Build %d", VQ_BUILD_NUMBER);
        wxString output;
        if (parsed != 0 || !haveInput || !parser.Found(L"o", &output)) {
            printRefusal(said, inputs);
            return -1;
        }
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
        printRefusal("vqxml2html: " + args.refusal() + "\n", namedInputs(std::vector<std::string>(argv + 1, argv + argc)));
        return 255;
    }
    return wxEntry(args.count(), args.values());
}
