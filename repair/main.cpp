// The installer and repair tool "repair".

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "base/Diagnostics.h"
#include "repair/Repair.h"
#include "repair/RepairConsole.h"

int main(int argc, char** argv) {
    // Debugger lines are for a debugger only: shown on standard error while one is attached.
    RepairConsole console(std::cout, std::cerr, isDebuggerAttached() ? &std::cerr : nullptr);
    try {
        return repairMain(std::vector<std::string>(argv + 1, argv + argc), console);
    } catch (const std::exception& error) {
        console.printErrorAlways(std::string("Error: ") + error.what());
        return 1;
    }
}
