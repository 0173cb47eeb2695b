#pragma once
// The host program's command line: "qorhost run PART [--op STRATEGY[=FILE]]...
// [--out DIR] [--single-threaded]", "qorhost export PART N FILE", "qorhost --help"
// and "qorhost --version"; "--opt=value" stands for "--opt value".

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
    enum class Command { kRun, kExport };

    Command command = Command::kRun;
    bool help = false;
    bool version = false;
    std::string part;
    // export: the operation's place among the part's operations of the add-in
    // (1-based, as the run's summary numbers them) and the document to write.
    int exportOperation = 0;
    std::string exportFile;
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
