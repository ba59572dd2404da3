#pragma once
// The system-information report and its public pieces: facts about the
// machine, the user and the session, gathered afresh on every call (nothing
// is cached). None fails to its caller: a fact that cannot be had is an
// empty text ("255.255.255.255" for the subnet mask). Any thread may call
// them.
#include "foundation/text/String.h"
#include "platform/report/SystemFacts.h"

namespace platform {

// The whole report (see SystemReportText.h for its lines).
String GetSystemReport();
SystemFacts GatherSystemFacts();

// The environment variable's value, trimmed; empty when it is not set.
String GetEnvironmentText(const String& name);
// "USERNAME", else the account the process runs as.
String GetUserNameText();
// "USERDOMAIN".
String GetDomainText();
// "OS", else the kernel's name, release and machine.
String GetOperatingSystemText();
String GetHostNameText();
// The addresses the host name resolves to, sorted, joined by ",".
String GetLocalAddresses();
// The mask of the interface holding the first listed address.
String GetSubnetMaskText();
String GetMacAddressesText();
// The file-system id of "/" in unsigned decimal.
String GetVolumeSerialText();
String GetComputerUuidText();
String GetCpuIdText();
String GetCpuLeavesText();
// This system has no remote-desktop sessions: always the local client under
// local control.
String GetRemoteText();
String GetMouseText();
// Lines about a remote-desktop client: always empty here.
String GetThinClientText();

}  // namespace platform
