#pragma once
// The layout of an installation of the host on disk, and the registry entries
// through which it can be found. The host program lays an installation out so;
// the add-in's installer finds installations by these entries, recognises one by
// its program's version block and writes only below its folder.
//
//   <folder>/mastercam.exe          the host program, carrying a version block
//                                   whose major file version names the release
//                                   (kFirstMajorVersion for the 2019 release, one
//                                   more for each later year)
//   <folder>/Chooks/                the add-in folder: add-in modules, their
//                                   resource libraries and function tables
//                                   ("*.ft", whose paths are relative to <folder>)
//   <folder>/config/mastercam.mtb   the toolbar file
//
// Registry entries (any of them finds the folder):
//   HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE, under kVendorKeys:
//       "Mastercam <year>"  value kDirectoryValue = <folder>
//   HKEY_LOCAL_MACHINE kUninstallKey (32-bit or 64-bit view), any subkey:
//       kPublisherValue = one of kPublishers, kInstallLocationValue = <folder>
//
// Header only: texts and numbers, no code of the host.

#include <cstdint>

namespace mastercam::installation {

inline constexpr char16_t kProgramFile[] = u"mastercam.exe";
inline constexpr char16_t kAddInFolder[] = u"Chooks";
// The configuration folder as the add-in folder reaches it.
inline constexpr char16_t kConfigFolderFromAddIns[] = u"..\\config";
inline constexpr char16_t kToolbarFile[] = u"mastercam.mtb";

// Major file versions of the releases 2019 to 2024.
inline constexpr uint16_t kFirstMajorVersion = 21;
inline constexpr uint16_t kLastMajorVersion = 26;
inline constexpr int kFirstReleaseYear = 2019;

inline constexpr const char16_t* kVendorKeys[] = {u"Software\\CNC Software, Inc.", u"Software\\CNC Software"};
// Followed by the release year: the subkey of a release under a vendor key.
inline constexpr char16_t kReleaseKeyPrefix[] = u"Mastercam ";
inline constexpr char16_t kDirectoryValue[] = u"Directory";
inline constexpr char16_t kUninstallKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr char16_t kPublisherValue[] = u"Publisher";
inline constexpr char16_t kInstallLocationValue[] = u"InstallLocation";
inline constexpr const char16_t* kPublishers[] = {u"CNC Software, Inc.", u"CNC Software, LLC"};

}  // namespace mastercam::installation
