#pragma once
// What the add-in's entries share about the operation manager's panels: the
// translation editor's entry, and the close of the backplot and verify panels.

namespace panels {

// The translation editor: brought up when it is open, else run modally.
void showLocalizationEditor();

// The close of a panel: Escape posted to the host's main window, which the
// entry's wait for input takes as the user's Escape.
void postEscapeToMainWindow();

}  // namespace panels
