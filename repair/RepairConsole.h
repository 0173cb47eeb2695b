#pragma once
// Where the installer's lines go: standard output, standard error and the
// debugger. Lines are narrow texts (paths converted with toNarrow); each one is
// written whole and its stream flushed at once. Progress and error lines of the
// installation appear only with "/verbose".

#include <ostream>
#include <string_view>

class RepairConsole {
public:
    // `debugger` may be null: the debugger lines then go nowhere.
    RepairConsole(std::ostream& output, std::ostream& error, std::ostream* debugger)
        : output_(output), error_(error), debugger_(debugger) {}

    void setVerbose(bool verbose) { verbose_ = verbose; }
    bool isVerbose() const { return verbose_; }

    // A line on standard output, with "/verbose" only.
    void print(std::string_view line);
    // Text on standard output whatever "/verbose" says; a line end is added
    // when it has none.
    void printAlways(std::string_view text);
    // A line on standard error, with "/verbose" only.
    void printError(std::string_view line);
    // A line on standard error whatever "/verbose" says.
    void printErrorAlways(std::string_view line);
    // Text for an attached debugger, as it stands (line ends included).
    void writeDebugger(std::string_view text);

private:
    static void writeLine(std::ostream& stream, std::string_view line);

    std::ostream& output_;
    std::ostream& error_;
    std::ostream* debugger_;
    bool verbose_ = false;
};
