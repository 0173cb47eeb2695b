#pragma once
// Message boxes parented to the host's main window: what the user must see or
// answer of an entry, an import or a regeneration even when no dialog of the
// add-in is open.

#include <string>

void showHostMessage(const std::u16string& text, const std::u16string& caption);
// A question with Yes and No buttons: true for Yes; closing the box answers No.
bool askHostQuestion(const std::u16string& text, const std::u16string& caption);
