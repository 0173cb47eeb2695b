#pragma once
// Moving a unit's stored defaults in and out of a "*.qordefaults" file: one
// JSON object, in UTF-8, whose members map the settings value names to their
// parameters documents. The documents travel as opaque texts.

#include <cstdint>
#include <string>

// Writes every text value of the unit's defaults; false when the file could
// not be written whole.
bool exportDefaultsToFile(int32_t unit, const std::u16string& path);
// Writes every member of the file's object as a value of the unit's defaults,
// replacing values of the same name and keeping the others. The whole file is
// checked first: nothing is written unless it holds a non-empty object whose
// members are all texts with usable names. A file that is not valid UTF-8 is
// read in Windows-1252, as older files were written.
bool importDefaultsFromFile(int32_t unit, const std::u16string& path);
