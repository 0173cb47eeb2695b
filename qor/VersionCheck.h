#pragma once
// The latest released version as the update server tells it, asked once per
// process and kept; the latest known build, recorded in the registry; and the
// first-run page, shown once for each new version of the add-in on a machine.
//
// The server's address is the setting "UpdateServer" (https by default); each
// query value is percent-encoded, and the answer is read with no network
// access and no entity expansion. The first-run page shows in the add-in's
// browser window over the host's main window.

#include <cstdint>
#include <functional>
#include <string>

#include "base/DateTime.h"

struct VersionInfo {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t micro = 0;
    uint32_t build = 0;
    DateTime releaseDate;
    // True only when the server's document was fetched and read.
    bool valid = false;
};

// The server's answer. The first call that is not cachedOnly asks the server
// (on the calling thread) and keeps the answer for the process, a failed one
// too; every later call returns the kept answer, and one that comes while the
// question is under way gets an invalid answer at once. cachedOnly before any
// question answers invalid without asking. Any thread.
VersionInfo getLatestVersion(bool cachedOnly);

// The build of a valid answer, recorded with the hour of the check as "latest
// known build" and "last update check"; without one, the larger of the
// recorded build and this add-in's own.
uint32_t getLatestKnownBuild();

// The first-run gate: false when it showed the first-run page instead of
// letting the caller go on. Runs once per process; the page is shown when
// "first time" does not yet record this installation and version
// (major.minor.micro), and that value is written before it is shown. The gate
// runs on the host's thread and never asks the server: the server's page is
// shown when the kept answer (the background check's) is valid, else the
// installation's own page.
bool checkFirstRun();

// The update server's address of a page ("getversion.php", "firsttime.php")
// with the query of this add-in and installation.
std::u16string getUpdateAddress(const std::u16string& page);

// A query value with every byte outside the unreserved characters (letters,
// digits, "-", ".", "_", "~") written as %XX of its UTF-8 code.
std::u16string encodeQueryValue(const std::u16string& value);

// Starts the background thread that asks the server once, so that the answer
// is there when the user interface asks; the question counts as asked from
// the moment of this call, so no later caller asks the server again. Nothing
// is started when the question was asked already. The thread keeps the
// add-in's library loaded until it ends.
void startUpdateCheckThread();

// Shows the first-run page: a title and an address (http, https or file). By
// default the add-in's browser window shows it; tests put a recorder here.
using FirstRunPageViewer = std::function<void(const std::u16string& title, const std::u16string& address)>;
void setFirstRunPageViewer(FirstRunPageViewer viewer);

// Forgets the kept answer and lets the first-run gate run again (tests).
void resetVersionCheck();
