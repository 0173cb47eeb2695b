/*
 * Builds the function table text from a fixed list of commands and writes it beside the resource
 * library it refers to. The library is dealt with first, because the RES_DLL line depends on
 * whether its copy succeeded.
 */
#include "repair/FunctionTable.h"

#include "base/Format.h"
#include "base/system/Files.h"
#include "base/system/Path.h"

namespace {

struct FunctionEntry {
    const char* exportName;
    unsigned smallPicture;
    unsigned largePicture;
    unsigned tip;
    // Follows the line end that closes the template: "\n" leaves one blank line after the entry,
    // "\n\n" leaves two.
    const char* separator;
};

// The commands offered, in the order the host lists them.
constexpr FunctionEntry kFunctions[] = {
    {"m_main", 10, 30, 4, "\n"},
    {"m_create_pocket", 1000, 5000, 100, "\n"},
    {"m_create_adaptive_clearing", 1010, 5010, 101, "\n"},
    {"m_create_horizontal_clearing", 1100, 5100, 110, "\n"},
    {"m_create_contour", 1110, 5110, 111, "\n"},
    {"m_create_pencil", 1120, 5120, 112, "\n"},
    {"m_create_scallop", 1130, 5130, 113, "\n"},
    {"m_create_radial", 1140, 5140, 114, "\n"},
    {"m_create_spiral", 1150, 5150, 115, "\n"},
    {"m_create_parallel", 1160, 5160, 116, "\n\n"},
    {"m_create_swarf", 1170, 5170, 117, "\n\n"},
    {"m_create_drilling", 1180, 5180, 118, "\n\n"},
    {"m_create_parallel_roughing", 1190, 5190, 119, "\n\n"},
    {"m_create_morph", 1220, 5220, 122, "\n\n"},
    {"m_about", 2050, 4050, 205, "\n"},
};

// The places are filled in argument order, so m_main becomes SPNG 10, LPNG 30 and TIP 4. A change
// here must keep step with the format call below.
constexpr const char* kFunctionTemplate =
    "FUNCTION CPP \"%1\"\n  SPNG %2\n  LPNG %3\n  TIP %4\nEND_FUNCTION\n";

}  // namespace

std::string buildFunctionTableText(bool resourceInstalled) {
    std::string text =
        "APPLICATION \"varno_integration.qorhook\"\n"
        "FUNC_DLL \"Chooks\\qorhook.so\"\n";
    text += resourceInstalled ? "RES_DLL \"Chooks\\qor_res.dll\"\n" : "RES_DLL \"SAME\"\n";
    text += "CATEGORY \"QOR - VARNO Integration\"\n\n";
    for (const FunctionEntry& entry : kFunctions) {
        text +=
            format(kFunctionTemplate, entry.exportName, entry.smallPicture, entry.largePicture, entry.tip);
        text += entry.separator;
    }
    return text;
}

bool writeFunctionTable(const std::u16string& hookFolder, const std::u16string& resourceLibrary) {
    const std::u16string resourceTarget = combinePath(hookFolder, u"qor_res.dll");
    bool resourceInstalled = false;
    if (!resourceLibrary.empty()) {
        // A failed copy does not fail the installation: the flag stays false and the table names
        // the add-in library as the source of its resources.
        resourceInstalled = replaceFileWithCopy(resourceLibrary, resourceTarget) == 0;
    } else {
        deleteFile(resourceTarget);  // a missing file is no failure here
    }
    return replaceFile(combinePath(hookFolder, u"qor.ft"), buildFunctionTableText(resourceInstalled)) == 0;
}
