// Writes the reference pages of the help book from the class registry and the component classes
// of the application under test: vqhelpgen <folder> <class descriptions>.
#include "helpreference.h"

#include "vqs/vqsrti.h"

#include <wx/init.h>

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: vqhelpgen <reference folder> <class descriptions>\n";
        return 2;
    }
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        std::cerr << "vqhelpgen: the toolkit does not start\n";
        return 1;
    }
    Omrel::VQS::vqsRegisterAllClasses();
    std::string error;
    std::vector<ComponentClass> components;
    if (!readComponentClasses(argv[2], components, error) || !writeReference(argv[1], components, error)) {
        std::cerr << "vqhelpgen: " << error << "\n";
        return 1;
    }
    return 0;
}
