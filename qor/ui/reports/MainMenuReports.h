#pragma once
// The main menu's three texts about the installation and the add-in's
// operations: the system report written to the private temporary folder and
// handed to the desktop, the modification info of every operation of the
// add-in, and the messages the last regeneration of each operation left. Each
// runs on the host's interface thread inside the menu's call; the operation
// list is the operation cache's, refreshed by the menu before.

// "System Report": the report file, opened with the program for text files;
// a box tells when the folder or the file cannot be made.
void showSystemReport();

// "Modification Info": which build of the add-in stored each of its
// operations last, and when, in a memo.
void showModificationInfo();

// "&Log": the kept messages of every C-hook operation under its name, in the
// message log.
void showOperationLog();
