#pragma once
// The component classes of the application under test as the help book documents them, read from a
// class-description file: a class's parent, its methods and events with their arguments, and its
// properties. The optional "Type" attribute of a property or an argument names the script type of its
// value; the engine ignores it.

#include <filesystem>
#include <string>
#include <vector>

struct ComponentValue {
    std::wstring name;
    std::wstring type; // empty when the file names none
};

struct ComponentCall {
    std::wstring name;
    std::wstring doc;
    std::vector<ComponentValue> arguments;
};

struct ComponentClass {
    std::wstring name;
    std::wstring parent; // empty for a class that extends none
    std::vector<ComponentCall> methods;
    std::vector<ComponentCall> events;
    std::vector<ComponentValue> properties;
};

// The classes in file order, a later class of a name replacing the earlier; false with the reason when the file cannot be read, is no class
// description (root AllClasses) or names a class, method, event, property or argument without a name.
[[nodiscard]] bool readComponentClasses(const std::filesystem::path& file, std::vector<ComponentClass>& classes,
                                        std::string& error);

// The class of that name; null when there is none.
const ComponentClass* findComponentClass(const std::vector<ComponentClass>& classes, const std::wstring& name);

// The class's parent, its parent's parent and so on, as far as the classes name them; a parent that
// is missing or already met ends the chain.
std::vector<const ComponentClass*> componentAncestors(const std::vector<ComponentClass>& classes,
                                                      const ComponentClass& cls);
