// vqsimapp: a simulated application under test with its agent inside, for the demo and the tests.
#include "simmodel.h"
#include "simoptions.h"
#include "simsay.h"
#include "simsession.h"
#include "simuser.h"
#include "vqcharset.h"
#include "vqstddescriptors.h"

#include <iostream>

int main(int argc, char** argv)
{
    keepStandardDescriptorsOpen();
    selectCharacterSet();
    const ParsedCommandLine parsed = parseCommandLine(argc - 1, argv + 1);
    // Without options the parser has already decided how to exit: status 0 prints to standard
    // output, any other to standard error.
    if (!parsed.options) {
        (parsed.exitStatus == 0 ? std::cout : std::cerr) << parsed.output;
        return parsed.exitStatus;
    }
    std::vector<SimUserStep> steps;
    if (!parsed.options->userFile.empty()) {
        std::string error;
        if (!readUserFile(parsed.options->userFile, steps, error)) {
            say(error);
            return 2;
        }
        // Looks up every path before the session starts, so a misspelt one ends the program with
        // its line number and not halfway through the steps. The record steps have an empty path
        // and are passed over.
        const SimModel model;
        for (const SimUserStep& step : steps) {
            if (!step.path.empty() && !model.findByNames(step.path)) {
                say(parsed.options->userFile + ":" + std::to_string(step.line) + ": no component '" + step.path + "'");
                return 2;
            }
        }
    }
    SimSession session(*parsed.options, std::move(steps));
    return session.run();
}
