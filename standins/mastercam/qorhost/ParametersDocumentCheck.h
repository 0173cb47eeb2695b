#pragma once
// What the host program checks of a parameters document given with --op
// before it touches the part: that the file can be read, is whole XML with a
// "parameters" root element, and holds the section of the strategy it is
// given for (the section element named as the strategy, '-' for '_'). What
// the add-in's import refuses beyond that (another namespace, values it cannot
// read, another unit) it tells itself when it imports the document.

#include <string>

namespace qorhost {

// Whether a parameters document of the strategy names it: those of the 2D
// strategies, drilling and morph carry no strategy section, and the add-in's
// import refuses a document that names no strategy.
bool documentNamesStrategy(const std::string& strategy);

// True when the document at `path` passes; false with the reason in `error`.
// The file is only opened for reading; no external entity or DTD is loaded.
bool checkParametersDocument(const std::string& path, const std::string& strategy, std::string& error);

}  // namespace qorhost
