#pragma once
// The mesh formats the parameters sheet exports an operation's geometry in,
// the file dialogs' filters that name them, and the choice of the format for
// a path.

#include <string>
#include <vector>

#include "mfcutil/widgets/FileDialogs.h"

namespace stereolithography {

// Binary STL, ASCII STL and VRML, as the filters' types name them.
inline constexpr char16_t BINARY_FORMAT[] = u"application/sla";
inline constexpr char16_t ASCII_FORMAT[] = u"http://www.varno.example/namespace/geometry/format/ascii-stl";
inline constexpr char16_t VRML_FORMAT[] = u"model/vrml";

// The filters of the dialogs, translated: "All (*.*)", a separator, binary
// STL (the default), ASCII STL and, for saving, VRML.
std::vector<mfcutil::widgets::FileFilter> openFilters();
std::vector<mfcutil::widgets::FileFilter> saveFilters();
// The description of the default filter.
std::u16string defaultFilter();
// The type of a filter by its description; empty for the filters without one
// ("All", the separator) and for descriptions that are no filter's.
std::u16string filterType(const std::u16string& description);

// The format to write: `type` when it names one; for a filter without a
// type, the one the path's ending names (".ascii.stl", ".stl", ".wrl",
// ".vrml", in any case); empty when neither does.
std::u16string chooseFormat(const std::u16string& path, const std::u16string& type);

}  // namespace stereolithography
