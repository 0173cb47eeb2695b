#pragma once
// The job file: every input of an operation as JSON, written by saveJob and
// read back by xqk-run, so a computation can be replayed without the add-in.
//
//   { "kernelJob": 1, "strategy": 24, "name": "TEST",
//     "parameters": [ {"number": 1, "kind": "double", "value": 3.0},
//                     {"number": 0, "kind": "int", "value": 2},
//                     {"number": 3, "kind": "point", "value": [0, 0, 1]} ],
//     "points": [ {"number": 1, "values": [[x, y, z], ...]} ],
//     "zLevels": [ ... ],
//     "holder": [ {"height": h, "endRadius": r1, "startRadius": r0, "kind": 2} ],
//     "contours": [ {"type": 1, "tolerance": 0.01,
//                    "segments": [[type, x, y, z, xd, yd, zd], ...]} ],
//     "surfaces": [ {"type": 0, "path": "/abs/part.stl"} ] }
//
// Reals are written to round-trip exactly; a real that is not a number is
// written as the text "nan", "inf" or "-inf". A relative surface path is
// taken from the job file's folder.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "standins/xqkernel/Operation.h"

namespace xqk {

class JobFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string writeJobText(const JobInputs& job);
// False when the file could not be written; an older file of the name is
// replaced only by a complete new one.
bool saveJobFile(const JobInputs& job, const std::u16string& path);

// The result of a run as JSON, the file xqk-run writes (reads the messages out):
//   { "status": 2, "passes": [ {"kind": 2, "segments": [[type, x, y, z, xd, yd, zd], ...]} ],
//     "errors": [ ... ], "warnings": [ ... ] }
std::string writeOutputText(Operation& operation);

// Throws JobFileError naming the file and what is wrong with it.
JobInputs readJobText(const std::string& text, const std::filesystem::path& folder);
JobInputs loadJobFile(const std::filesystem::path& path);

}  // namespace xqk
