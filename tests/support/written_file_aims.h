/*
 * Maps two enumerations, the way a write is aimed and the input it would hit, to fixed strings
 * through plain switches. aimName and inputName give the fragments of a row's name, description
 * the wording for the file itself. All three return string literals, so the pointers stay valid
 * for the whole run and nobody frees them.
 */
#pragma once
// The written-files tables: the files a run or the IDE reads, and the ways a write is aimed at one. The
// names make the rows' names; each description is what a refusal calls its file.

enum class Aim { name, link, linkToNothing, classFileToBe, notAClassFile };
enum class Input {
    none,
    project,
    script,
    include,
    runFilter,
    projectClassFile,
    programClassFile,
    classCache,
    globalClassFile,
    preferences,
    workspace,
};

inline const char* aimName(Aim aim)
{
    switch (aim) {
    case Aim::name: return "IsTheName";
    case Aim::link: return "IsALinkTo";
    case Aim::linkToNothing: return "IsALinkToNothing";
    case Aim::classFileToBe: return "IsAClassFileToBe";
    case Aim::notAClassFile: return "IsNoClassFileToBe";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point at a new one.
    return "?";
}

inline const char* inputName(Input input)
{
    switch (input) {
    // No input adds nothing to a name, whereas "?" marks a value without a case.
    case Input::none: return "";
    case Input::project: return "Project";
    case Input::script: return "Script";
    case Input::include: return "Include";
    case Input::runFilter: return "RunFilter";
    case Input::projectClassFile: return "ProjectClassFile";
    case Input::programClassFile: return "ProgramClassFile";
    case Input::classCache: return "ClassCache";
    case Input::preferences: return "Preferences";
    case Input::globalClassFile: return "GlobalClassFile";
    case Input::workspace: return "Workspace";
    }
    return "?";
}

inline const char* description(Input input)
{
    switch (input) {
    case Input::project: return "the project file";
    case Input::script: return "the script file";
    case Input::include: return "the included file";
    case Input::runFilter: return "the run filter file";
    // Both class files share one wording; only inputName tells them apart.
    case Input::projectClassFile:
    case Input::programClassFile: return "the class file";
    case Input::classCache: return "the class cache";
    case Input::preferences: return "the preferences file";
    case Input::globalClassFile: return "the global class file";
    case Input::workspace: return "the workspace file";
    case Input::none: break;
    }
    return "";
}
