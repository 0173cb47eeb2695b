#pragma once
// The installer's firewall mode: lets one program through the firewall's
// current profile under a name, unless it is listed there and enabled already.
// It touches no host installation and no setting of the add-in.

#include <string>

class RepairConsole;

// The exit code: 0 when the program is authorised and enabled at the end, else
// 1 with an error line (printed with or without "/verbose").
int runFirewallMode(const std::string& program, const std::string& name, RepairConsole& console);
