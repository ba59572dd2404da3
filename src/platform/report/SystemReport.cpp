/*
 * Reads the machine's facts and passes them to the text formatters. Single values have their own
 * functions, each reading its source anew, while GatherSystemFacts collects the raw facts into one
 * SystemFacts that GetSystemReport formats as a whole. Both routes share the same helpers for
 * environment variables with a fallback and for the interface list.
 */
#include "platform/report/SystemReport.h"

#include <cstdlib>
#include <cstring>

#include "foundation/logging/Log.h"
#include "foundation/time/BuildStamp.h"
#include "foundation/time/TimeStamp.h"
#include "platform/report/CpuLeavesText.h"
#include "platform/report/NetworkText.h"
#include "platform/report/SystemReportText.h"
#include "platform/system/Debugger.h"
#include "platform/system/MachineIdentity.h"
#include "platform/system/UserName.h"

namespace platform {

namespace {

bool IsBigEndian() {
    const std::uint32_t one = 1;
    std::uint8_t first = 0;
    // Copies the byte at the lowest address: 1 on a little-endian machine, 0 on a big-endian one.
    std::memcpy(&first, &one, 1);
    return first == 0;
}

// The interfaces' addresses, or none (with the reason in the log) when the
// system cannot list them.
std::vector<InterfaceAddress> Interfaces() {
    std::vector<InterfaceAddress> interfaces;
    int error = 0;
    if (!ListInterfaceAddresses(interfaces, error))
        Log(String::Format("GetAdaptersInfo failed with error: %d", error));
    return interfaces;
}

// Both arguments are evaluated before the call, so the fallback is read from the system even when
// the environment variable is set.
String ValueOr(const String& value, const String& fallback) { return value.empty() ? fallback : value; }

}  // namespace

// The trim makes a variable of blanks count as empty, so callers using ValueOr then take their
// fallback.
String GetEnvironmentText(const String& name) { return String(std::getenv(name.c_str())).Trim(); }

String GetUserNameText() {
    return ValueOr(GetEnvironmentText("USERNAME"), String(GetSessionUserName()).Trim());
}

String GetDomainText() { return GetEnvironmentText("USERDOMAIN"); }

String GetOperatingSystemText() {
    return ValueOr(GetEnvironmentText("OS"), String(ReadOperatingSystemName()).Trim());
}

String GetHostNameText() { return String(ReadHostName()).Trim(); }

String GetLocalAddresses() { return FormatLocalAddresses(ResolveIpv4Addresses(ReadHostName())); }

String GetSubnetMaskText() {
    return SelectSubnetMask(ResolveIpv4Addresses(ReadHostName()), Interfaces());
}

String GetMacAddressesText() { return FormatMacAddresses(ReadEthernetAdapterAddresses()); }

String GetVolumeSerialText() { return FormatVolumeSerial(ReadRootFileSystemId()); }

String GetComputerUuidText() { return String(ReadComputerUuid()).Trim(); }

// The argument selects the overload that takes a query, so this is no recursion.
String GetCpuIdText() { return GetCpuIdText(ExecuteCpuId); }

String GetCpuLeavesText() { return GetCpuLeavesText(ExecuteCpuId); }

String GetRemoteText() { return FormatRemoteText(false, false); }

String GetMouseText() { return FormatMouseText(ReadPointerFacts().buttonMapping); }

String GetThinClientText() { return String(); }

SystemFacts GatherSystemFacts() {
    SystemFacts facts;
    facts.buildStamp = BuildStamp();
    facts.bigEndian = IsBigEndian();
    facts.debuggerAttached = IsDebuggerAttached();
    facts.operatingSystem = GetOperatingSystemText();
    facts.computerUuid = GetComputerUuidText();
    // Stores the function itself; the processor is queried only when the facts' reader calls it.
    facts.cpuid = ExecuteCpuId;
    facts.domain = GetDomainText();
    facts.userName = GetUserNameText();
    // Kept as read, without the trim of GetHostNameText, and reused for the lookup below so that
    // the name and the addresses come from one reading.
    facts.hostName = ReadHostName();
    facts.hostAddresses = ResolveIpv4Addresses(facts.hostName);
    facts.interfaces = Interfaces();
    facts.ethernetAdapters = ReadEthernetAdapterAddresses();
    facts.volumeSerial = ReadRootFileSystemId();
    facts.now = std::time_t(TimeStamp::Now().Seconds());
    facts.pointer = ReadPointerFacts();
    facts.thinClient = GetThinClientText();
    // remoteSession and remoteControl keep their default of false, in line with the constants
    // GetRemoteText passes.
    return facts;
}

String GetSystemReport() { return FormatSystemReport(GatherSystemFacts()); }

}  // namespace platform
