// The host's process-wide defaults and display switches.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/CodePage.h"
#include "base/system/Path.h"
#include "qor/mastercam/MasterCam.h"
#include "standins/mastercam/Globals.h"

namespace {

// Prefixes of this many characters or more do not fit where the host uses them.
constexpr size_t kChookPrefixLimit = 175;

}  // namespace

std::u16string MasterCam::getChookPrefix() {
    const char16_t* prefix = mastercam::globals().chook_prefix;
    // The search is bounded by the array, so a field filled to its last character without a zero
    // yields all 520 characters instead of reading past the end.
    const char16_t* end = prefix + std::size(mastercam::globals().chook_prefix);
    return std::u16string(prefix, std::find(prefix, end, u'\0'));
}

void MasterCam::setChookPrefix(const std::u16string& path) {
    if (path.empty()) {
        return;
    }
    std::string narrow = toNarrow(normalizePath(path));
    // The empty test comes first because back() is undefined on an empty string. Either slash
    // counts as a separator, so none is doubled.
    if (narrow.empty() || (narrow.back() != '/' && narrow.back() != '\\')) {
        narrow += '/';
    }
    // The length is that of the narrow text with its separator, so 174 is the longest accepted:
    // 173 characters without a separator become 174 and are stored, 174 become 175 and the old
    // prefix stays.
    if (narrow.size() >= kChookPrefixLimit) {
        return;
    }
    const std::u16string wide = toWide(narrow);
    char16_t(&field)[520] = mastercam::globals().chook_prefix;
    // The reference keeps the array type, so sizeof covers the whole field and no tail of a longer
    // old prefix remains.
    std::memset(field, 0, sizeof field);
    // Copying at most 519 characters keeps the last one zero, which ends the text for readers.
    std::copy_n(wide.begin(), std::min(wide.size(), std::size(field) - 1), field);
}

bool MasterCam::isToolDisplayed() { return mastercam::globals().display_tool == 1; }

void MasterCam::setToolDisplayed(bool displayed) { mastercam::globals().display_tool = displayed ? 1 : 0; }

void MasterCam::setToolpathDisplayed(bool displayed) {
    mastercam::globals().display_toolpath = displayed ? 1 : 0;
}

double MasterCam::getCurveChordalDeviation() { return mastercam::globals().curve_chord_dev; }

double MasterCam::getSurfaceChordalDeviation() { return mastercam::globals().surf_step_chord_dev; }
