#pragma once
// The settings start-up of the process, run by the first entry of the add-in
// before the application context exists: the registry path of the dialogs'
// settings, the interface thread's name, the preferences, the locales with the
// current one, and the shared tool library. The settings it reads are texts
// of the add-in's key, the current user's before the machine's; none has a
// default.

class ToolLibrary;

// Runs the start-up the first time it is called in the process; every later
// call returns at once, also after a first call that failed part-way.
void initializeSettings();

// The tool library the whole process shares (interface thread only); start-up
// loads it from the setting "tool library url" when that can be read.
ToolLibrary& currentToolLibrary();

// Lets the start-up run again (tests).
void resetSettingsStartup();
