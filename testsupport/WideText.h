#pragma once
// Conversions the tests of the areas above the platform use to talk to the
// UTF-16 interfaces of base.

#include <filesystem>
#include <string>

#include "base/CodePage.h"

namespace qortest {

inline std::u16string wide(const std::filesystem::path& path) { return fromUTF8(path.string()); }

inline std::string utf8(const std::u16string& text) { return toUTF8(text); }

}  // namespace qortest
