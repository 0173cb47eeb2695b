#pragma once
// The stored form of a parameter container: a tagged little-endian byte stream
// kept in the host's operation record. A header (tag 1, version 1) and six
// sections always present in tag order: booleans (2), 8-, 16- and 32-bit
// integers (3, 4, 5), reals (6) and texts (7), each a 16-bit count followed by
// its entries in ascending identifier order. Integral reals travel in the
// integer sections; the reader makes them reals again by their identifier.
// Texts are in the set's code page (integer CODE_PAGE, else the process's),
// the length field counting bytes, at most 1024 of them. A set whose code page
// the converter does not know is written in UTF-8 with CODE_PAGE 65001.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ParameterContainer;

std::vector<uint8_t> writeParameterStream(const ParameterContainer& parameters);

// Writes the stream's entries into `parameters`, replacing entries of the same
// identifier and leaving the others. False when the stream ends before the text
// section is through, or when an identifier lies outside every range (such
// entries are skipped, the rest is read). Bytes after the text section are not read.
// A stream naming a code page the converter does not know is refused before its
// texts, with `error` saying so (other failures leave it empty).
bool readParameterStream(std::span<const uint8_t> stream, ParameterContainer& parameters);
bool readParameterStream(std::span<const uint8_t> stream, ParameterContainer& parameters,
                         std::u16string& error);
