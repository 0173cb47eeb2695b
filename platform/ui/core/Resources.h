#pragma once
// Resources: modules hold data by type and name (or number); a look-up runs
// through the chain, the calling thread's current module first and then every
// module in the order they were made. Dialog templates are read from the text
// the build embeds (DialogTemplate.h) when their module is filled.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

struct DialogTemplate;

using ResourceModule = struct ResourceModuleTag*;

// A resource's name: a number, or a text compared without regard to ASCII case.
struct ResourceName {
    uint32_t id = 0;
    std::u16string text;

    ResourceName(uint32_t number) : id(number) {}             // NOLINT: numbers name resources as they stand
    ResourceName(std::u16string_view name) : text(name) {}    // NOLINT
    ResourceName(const char16_t* name) : text(name) {}        // NOLINT
    ResourceName(const std::u16string& name) : text(name) {}  // NOLINT
};

// The module of the name, made on first use; modules live as long as the process.
ResourceModule resourceModule(std::u16string_view name);
std::u16string resourceModuleName(ResourceModule module);

// Keeps `bytes` as the resource; a second one of the same type and name replaces it.
void addResource(ResourceModule module, std::u16string_view type, const ResourceName& name,
                 std::string bytes);
// The bytes of the first module in the chain that has the resource; false when none has.
bool findResource(std::u16string_view type, const ResourceName& name, std::string& bytes);
// The bytes of `module`'s own resource (a null module: through the chain).
bool findModuleResource(ResourceModule module, std::u16string_view type, const ResourceName& name,
                        std::string& bytes);

// Reads the templates of one embedded file into `module` under their names and
// ids. A file that does not read is kept out whole and its fault listed in
// dialogTemplateFaults().
void addDialogTemplates(ResourceModule module, std::string_view text, std::string_view source);
std::vector<std::string> dialogTemplateFaults();
// The template through the chain, or false.
bool findDialogTemplate(const ResourceName& name, DialogTemplate& dialog);
// Every template of every module, in the order they were added.
std::vector<DialogTemplate> allDialogTemplates();

// The calling thread's current module (null: the chain alone).
ResourceModule currentResourceModule();
ResourceModule setCurrentResourceModule(ResourceModule module);

// Makes a module current for a scope and puts the previous one back.
class ResourceModuleGuard {
public:
    explicit ResourceModuleGuard(ResourceModule module) : previous_(setCurrentResourceModule(module)) {}
    ~ResourceModuleGuard() { setCurrentResourceModule(previous_); }
    ResourceModuleGuard(const ResourceModuleGuard&) = delete;
    ResourceModuleGuard& operator=(const ResourceModuleGuard&) = delete;

private:
    ResourceModule previous_;
};

}  // namespace platform::ui
