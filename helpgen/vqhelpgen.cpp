// Writes the reference pages of the help book from the class registry: vqhelpgen <folder>.
#include "helpreference.h"

#include "vqs/vqsrti.h"

#include <wx/init.h>

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: vqhelpgen <reference folder>\n";
        return 2;
    }
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        std::cerr << "vqhelpgen: the toolkit does not start\n";
        return 1;
    }
    Omrel::VQS::vqsRegisterAllClasses();
    std::string error;
    if (!writeReference(argv[1], error)) {
        std::cerr << "vqhelpgen: " << error << "\n";
        return 1;
    }
    return 0;
}
