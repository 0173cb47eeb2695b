/*
 * Writes the installer's lines to their streams; the plain print methods ask verbose_ first, the
 * "Always" ones do not.
 */
#include "repair/RepairConsole.h"

void RepairConsole::print(std::string_view line) {
    if (verbose_) {
        writeLine(output_, line);
    }
}

void RepairConsole::printAlways(std::string_view text) {
    // writeLine adds a line end of its own, so one is taken off here: "a\n" prints a single line,
    // while "a\n\n" keeps its blank line.
    writeLine(output_, text.ends_with('\n') ? text.substr(0, text.size() - 1) : text);
}

void RepairConsole::printError(std::string_view line) {
    if (verbose_) {
        writeLine(error_, line);
    }
}

void RepairConsole::printErrorAlways(std::string_view line) { writeLine(error_, line); }

void RepairConsole::writeDebugger(std::string_view text) {
    if (debugger_ != nullptr) {
        debugger_->write(text.data(), static_cast<std::streamsize>(text.size()));
        debugger_->flush();
    }
}

void RepairConsole::writeLine(std::ostream& stream, std::string_view line) {
    stream.write(line.data(), static_cast<std::streamsize>(line.size()));
    stream.put('\n');
    stream.flush();
}
