#pragma once
// What the add-in's entries share about the backplot and verify panels: their
// close ends the entry's wait for input.

namespace panels {

// The close of a panel: Escape posted to the host's main window, which the
// entry's wait for input takes as the user's Escape.
void postEscapeToMainWindow();

}  // namespace panels
