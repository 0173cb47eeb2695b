/*
 * Authorises one program in the current firewall profile, between starting and ending COM, and
 * turns the outcome into an exit code.
 */
#include "repair/FirewallMode.h"

#include "base/CodePage.h"
#include "base/system/OperatingSystem.h"
#include "base/system/Process.h"
#include "repair/RepairConsole.h"

int runFirewallMode(const std::string& program, const std::string& name, RepairConsole& console) {
    if (!initializeCom(false)) {
        console.printErrorAlways("Error: Failed to initialize COM interface.");
        return 1;
    }
    const std::u16string path = toWide(program);
    int exitCode = 0;
    {
        // The inner block destroys the profile before uninitializeCom runs; a COM object must not
        // be released after that. An application already authorised is not added again.
        const FirewallProfile profile = getFirewallProfile();
        if (!(profile && isApplicationAuthorized(profile, path)) &&
            !authorizeApplication(profile, path, toWide(name))) {
            console.printErrorAlways("Error: Failed to enable program in Windows Firewall.");
            exitCode = 1;
        }
    }
    uninitializeCom();
    return exitCode;
}
