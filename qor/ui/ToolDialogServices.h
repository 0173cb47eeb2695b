#pragma once
// The tool library dialog draws its current tool with the tool view and edits
// tools with the tool dialog: installing both makes them its preview and editor.

// Installs the tool view as the library dialog's preview and the tool dialog as its editor.
void installToolDialogServices();
