#pragma once
// The add-in's key below a registry hive, as the installer opens it.

inline constexpr char16_t kProductKey[] = u"SOFTWARE\\VARNO Integration\\Lumaro for Mastercam";
