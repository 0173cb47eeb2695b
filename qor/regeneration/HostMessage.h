#pragma once
// A message box of the host's main window, for what the user must see of a
// regeneration even when no dialog of the add-in is open.

#include <string>

// One OK button; nothing before the add-in's context exists.
void showHostMessage(const std::u16string& text, const std::u16string& caption);
