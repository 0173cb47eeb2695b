#pragma once
// The host program's main job: a part file loaded into the host, the add-in
// loaded from the host's C-hook folder, every add-in operation regenerated
// through the entries its record names, and what came out written to a folder.

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "standins/mastercam/qorhost/CommandLine.h"
#include "standins/mastercam/qorhost/DesktopRequests.h"

namespace qorhost {

// Exit codes of the job.
constexpr int kSucceeded = 0;
constexpr int kOperationFailed = 1;
constexpr int kBadArguments = 2;

// One regenerated operation as the summary shows it.
struct OperationResult {
    int32_t id = 0;
    int number = 0;  // 1-based place among the add-in's operations
    std::string name;
    std::string strategy;  // as the add-in tells it; "unknown" when it cannot
    size_t moves = 0;
    double cuttingLength = 0;  // millimetres
    double seconds = 0;        // machining time of the toolpath
    bool succeeded = false;
    bool reportsMissing = false;     // the setup sheet or the statistics page could not be made
    std::string message;             // why it failed
    std::vector<std::string> files;  // written for it, in the output folder
};

class HostJob {
public:
    // `addinFolder`: the host's C-hook folder, holding the add-in module.
    HostJob(CommandLine line, std::string addinFolder, std::ostream& out, std::ostream& err);

    // The whole job; answers its exit code.
    int run();
    // The export command: the parameters document of the line's operation,
    // written by the add-in; answers the exit code (nothing else is written).
    int exportParameters();
    // The regenerations of the job once more, on the part as the host holds
    // it after run (without loading it again, as the host regenerates a part
    // still open), writing into `out`; answers the exit code.
    int runAgain(const std::string& out);

    const std::vector<OperationResult>& results() const { return results_; }

private:
    bool makeOutputFolder(const std::string& out);
    // Removes the folders makeOutputFolder made while they are empty.
    void removeMadeOutputFolder();
    bool loadAddin();
    int createOperations();
    int regenerateOperations();
    void regenerate(OperationResult& result);
    void writeOperationFiles(OperationResult& result);
    bool writeReports(const OperationResult& result, const std::string& stem);
    void writeStock();
    // An output that could not be written: its message, and the job fails.
    void outputFailed(const std::string& error);
    void printSummary() const;
    void progress(const std::string& text, bool final);
    void printDesktopRequests();
    std::string addinModule() const;

    CommandLine line_;
    std::string addinFolder_;
    std::ostream& out_;
    std::ostream& err_;
    bool terminal_ = false;
    size_t progressWidth_ = 0;
    std::string outFolder_;
    // The folders makeOutputFolder made, the deepest first.
    std::vector<std::string> madeFolders_;
    // Opens and starts the add-in asks for, printed instead of done.
    DesktopRequests desktop_;
    std::vector<OperationResult> results_;
    // Operations made by --op, named by their strategy: the add-in names a new
    // operation with the time it was made, which a rerun's files would carry.
    std::map<int32_t, std::string> createdNames_;
    std::vector<std::string> jobFiles_;
    std::vector<int32_t> stockPrograms_;  // operations whose toolpath cut the stock
    // When the current regeneration started, on the clock files are stamped
    // with: what the add-in left in its folder before is not this run's.
    int64_t regenerationStart_ = 0;
    // When the first job of this process started: a part STL written since
    // is the one a regeneration taken from the cache was computed over.
    int64_t jobStart_ = 0;
    bool outputFailed_ = false;
};

}  // namespace qorhost
