#pragma once
// The host program's command line: "qorhost run PART [--op STRATEGY[=FILE]]...
// [--out DIR] [--single-threaded]" and "qorhost --help".

#include <string>
#include <vector>

namespace qorhost {

// An operation to create before the part's own are regenerated: the strategy
// of the add-in's creation entry ("m_create_<strategy>"), its parameters sheet
// answered with its own values; or, with a document, the operation the
// add-in's import makes of that parameters document of the strategy.
struct OperationRequest {
    std::string strategy;
    std::string document;  // the parameters document's path as given; empty: none
};

struct CommandLine {
    bool help = false;
    std::string part;
    std::vector<OperationRequest> operations;
    std::string out = "out";
    bool singleThreaded = false;
};

// Reads the arguments after the program name; false with the reason in `error`
// when they do not form a command.
bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& line, std::string& error);

// The strategies of the add-in's creation entries, alphabetically.
const std::vector<std::string>& strategyNames();

std::string usageText();
std::string helpText();

}  // namespace qorhost
