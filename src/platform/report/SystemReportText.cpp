/*
 * Composes the report from one SystemFacts value, each fact passing through AddLine so that every
 * label appears whether or not its value is known. Most values are ready texts or go through a
 * small formatter here or in the network and CPU helpers. The order of the calls in
 * FormatSystemReport is the order of the lines.
 */
#include "platform/report/SystemReportText.h"

#include <algorithm>

#include "foundation/time/TimeStamp.h"
#include "platform/report/CpuLeavesText.h"
#include "platform/report/NetworkText.h"

namespace platform {

namespace {

// Only the value is trimmed, so the label keeps its closing blank: an empty value still gives
// "UUID: " and a line feed.
void AddLine(String& report, const char* label, const String& value) {
    report += label;
    report += value.Trim();
    report += "\n";
}

// False for an empty mapping, so without a pointer both wheel texts come out as "No".
bool MapsAny(const std::vector<std::uint8_t>& mapping, std::uint8_t a, std::uint8_t b) {
    return std::any_of(mapping.begin(), mapping.end(),
                       [&](std::uint8_t logical) { return logical == a || logical == b; });
}

}  // namespace

String FormatRemoteText(bool remoteSession, bool remoteControl) {
    // The first operand has to be a String: two character pointers cannot be joined with +.
    return String(remoteSession ? "Remote Client" : "Local Client") + " / " +
           (remoteControl ? "Remote Control" : "Local Control");
}

String FormatMouseText(const std::vector<std::uint8_t>& mapping) {
    const bool present = !mapping.empty();
    // The test of `present` comes first because an empty mapping has no element 0. The mapping {3,
    // 2, 1} counts as swapped; {1, 2, 3, 4, 5} gives "Has Mouse / Regular Buttons / Has Wheel / No
    // Horiz Wheel".
    const bool swapped = present && mapping[0] == 3;
    return String(present ? "Has Mouse" : "No Mouse") + " / " +
           (swapped ? "Swapped Buttons" : "Regular Buttons") + " / " +
           (MapsAny(mapping, 4, 5) ? "Has Wheel" : "No Wheel") + " / " +
           (MapsAny(mapping, 6, 7) ? "Has Horiz Wheel" : "No Horiz Wheel");
}

String FormatVolumeSerial(const std::optional<std::uint64_t>& serial) {
    // Tests whether a serial is there, not its value: a serial of 0 is still written.
    return serial ? String(static_cast<unsigned long long>(*serial)) : String();
}

String FormatSystemReport(const SystemFacts& facts) {
    String report;
    AddLine(report, "Version: ", facts.buildStamp);
    AddLine(report, "Endianness: ", facts.bigEndian ? "Big" : "Little");
    AddLine(report, "Debugger: ", facts.debuggerAttached ? "Yes" : "No");
    AddLine(report, "OS: ", facts.operatingSystem);
    AddLine(report, "UUID: ", facts.computerUuid);
    AddLine(report, "CPUID: ", facts.cpuid ? GetCpuIdText(facts.cpuid) : String());
    AddLine(report, "CPU: ", facts.cpuid ? GetCpuLeavesText(facts.cpuid) : String());
    AddLine(report, "Domain: ", facts.domain);
    AddLine(report, "Username: ", facts.userName);
    AddLine(report, "Hostname: ", facts.hostName);
    AddLine(report, "IP: ", FormatLocalAddresses(facts.hostAddresses));
    AddLine(report, "Subnet: ", SelectSubnetMask(facts.hostAddresses, facts.interfaces));
    AddLine(report, "MAC: ", FormatMacAddresses(facts.ethernetAdapters));
    AddLine(report, "Volume: ", FormatVolumeSerial(facts.volumeSerial));
    AddLine(report, "DateTime: ", TimeStamp(facts.now).Format("%Y-%m-%d %H:%M:%S"));
    AddLine(report, "Remote: ", FormatRemoteText(facts.remoteSession, facts.remoteControl));
    AddLine(report, "Mouse: ", FormatMouseText(facts.pointer.buttonMapping));
    AddLine(report, "Touch: ", String(facts.pointer.maxTouches));
    // Added without AddLine, so this text must bring its own labels and line feeds.
    report += facts.thinClient;
    return report;
}

}  // namespace platform
