#pragma once
// A message box with one OK button, parented to the host's main window: what
// the user must see of an entry or a regeneration even when no dialog of the
// add-in is open.

#include <string>

void showHostMessage(const std::u16string& text, const std::u16string& caption);
