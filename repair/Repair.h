#pragma once
// The installer and repair tool as a whole: reads the command line and runs the
// firewall mode or the installation run. Answers the exit code (0 success, 1 failure).

#include <string>
#include <vector>

class RepairConsole;

// `arguments` without the program's own name, as narrow texts.
int repairMain(const std::vector<std::string>& arguments, RepairConsole& console);
