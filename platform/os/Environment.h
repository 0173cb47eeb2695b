#pragma once
// Environment variables as this system reads and sets them. Changing the C
// library's environment while other threads may read it is unsafe, so a
// variable set here is kept in the process: reads through this unit see it,
// and children started through Processes.h get it in their environment; the C
// library's environment itself is never changed.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The value set here, else the process's own; false when neither has one.
bool getEnvironmentVariable(const std::string& name, std::string& value);
// False for an empty name or one holding '=' or NUL (which no environment can hold).
bool setEnvironmentVariable(const std::string& name, const std::string& value);

// Changes whenever a variable is set here or environmentChanged is called, so
// that readers can keep what they derived from the environment until then.
uint64_t environmentGeneration();
// Tells the readers that the process's own environment was changed (by code
// that ran while no other thread did: a test's set-up, a program's start).
void environmentChanged();

// "NAME=value" entries for a child: the process's environment with the
// variables set here in place of (or beside) its own.
std::vector<std::string> childEnvironment();

}  // namespace platform
