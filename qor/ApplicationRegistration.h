#pragma once
// The add-in's traces outside the host: its identity and last use in the
// registry, written on every main-menu entry, and whether the add-in library
// the host loads is the one of the installation.

#include <cstdint>
#include <functional>

// Writes the maker's and the product's values under the current user's key
// (failures ignored), makes sure the product's temporary folder exists, then
// opens the main menu; true once the menu closed. Throws NullPointerException
// when no application context exists.
bool registerApplication(const std::function<void()>& showMainMenu);

// Compares the library the host loads from its C-hook folder with the
// installation image of this add-in (the library of the same name in the
// installation folder): 0 the same (equal modification time and size), 1 the
// image is missing, 2 the host's copy is missing or differs. Throws
// NullPointerException when no application context exists.
enum class InstalledHook : uint32_t { SAME = 0, IMAGE_MISSING = 1, DIFFERENT = 2 };
InstalledHook compareInstalledHook();
