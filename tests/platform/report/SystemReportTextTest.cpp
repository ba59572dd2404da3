// The whole report composed from facts the test chooses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/report/SystemReportText.h"

namespace {

using platform::CpuIdRegisters;
using platform::SystemFacts;

// Compares the text of a system report, and its mouse line on its own, with facts set by hand, so
// the expected text does not depend on the machine running the test. SampleFacts describes a local
// session; a test passes it on as it is, or changes some fields first, and FormatSystemReport
// turns it into text. That text is compared whole, or cut up by Lines where the position of single
// lines matters. FormatMouseText is called directly with button mappings.
SystemFacts SampleFacts() {
    SystemFacts facts;
    // The outer blanks are missing from the expected Version line, while the double blank before
    // the 4 stays. The tab after the UUID below is dropped the same way.
    facts.buildStamp = " Feb  4 2020 10:57:37 ";
    facts.bigEndian = false;
    facts.debuggerAttached = true;
    facts.operatingSystem = "Linux 6.1.0-18-amd64 x86_64";
    facts.computerUuid = "4c4c4544-0038-3010-8052-b3c04f4d4d32\t";
    // Leaf 0 is expected as "4321", its registers from last to first. Leaf 1 becomes
    // "00000001-0000000A,,,0000000B": a zero register leaves its place between the commas empty.
    facts.cpuid = [](std::uint32_t leaf, std::uint32_t) {
        if (leaf == 0) return CpuIdRegisters{1, 2, 3, 4};
        if (leaf == 1) return CpuIdRegisters{0xA, 0, 0, 0xB};
        return CpuIdRegisters{};
    };
    facts.domain = "WORKGROUP";
    facts.userName = "alice";
    facts.hostName = "ward-7";
    facts.hostAddresses = {{10, 0, 0, 5}, {9, 1, 2, 3}};
    facts.interfaces = {{{10, 0, 0, 5}, {255, 255, 255, 0}}, {{9, 1, 2, 3}, {255, 0, 0, 0}}};
    facts.ethernetAdapters = {{0xaa, 0xbb, 0xcc, 0, 0, 1}, {2, 0, 0, 0, 0, 0x0f}};
    // The largest unsigned 64-bit value; passing through a signed type would print it as -1.
    facts.volumeSerial = 18446744073709551615ull;
    facts.now = 1580813857;  // 2020-02-04 10:57:37 UTC
    facts.pointer.buttonMapping = {1, 2, 3, 4, 5, 6, 7};
    facts.pointer.maxTouches = 10;
    return facts;
}

// Cuts the text at its line feeds, which are left out. For "a\nb\n" start moves 0, 2, 4 and ends
// at the text's size; a last line without a line feed would leave start short of it and fail the
// check.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the report ends with a line feed";
    return lines;
}

TEST(SystemReportText, EachFactIsALabelledLineInTheFixedOrder) {
    EXPECT_EQ(std::string(platform::FormatSystemReport(SampleFacts())),
              "Version: Feb  4 2020 10:57:37\n"
              "Endianness: Little\n"
              "Debugger: Yes\n"
              "OS: Linux 6.1.0-18-amd64 x86_64\n"
              "UUID: 4c4c4544-0038-3010-8052-b3c04f4d4d32\n"
              "CPUID: 4321\n"
              "CPU: 00000001-0000000A,,,0000000B\n"
              "Domain: WORKGROUP\n"
              "Username: alice\n"
              "Hostname: ward-7\n"
              "IP: 9.1.2.3,10.0.0.5\n"
              "Subnet: 255.0.0.0\n"
              "MAC: 02-00-00-00-00-0F,AA-BB-CC-00-00-01\n"
              "Volume: 18446744073709551615\n"
              "DateTime: 2020-02-04 10:57:37\n"
              "Remote: Local Client / Local Control\n"
              "Mouse: Has Mouse / Regular Buttons / Has Wheel / Has Horiz Wheel\n"
              "Touch: 10\n");
}

// Nothing could be gathered: every label stays with its line feed; values
// with a fixed default show it.
TEST(SystemReportText, FactsThatCouldNotBeGatheredKeepTheirLabels) {
    SystemFacts nothing;
    // Zero gives the fixed date 1970-01-01 00:00:00 in the expected text.
    nothing.now = 0;
    EXPECT_EQ(std::string(platform::FormatSystemReport(nothing)),
              "Version: \nEndianness: Little\nDebugger: No\nOS: \nUUID: \nCPUID: \nCPU: \nDomain: \n"
              "Username: \nHostname: \nIP: \nSubnet: 255.255.255.255\nMAC: \nVolume: \n"
              "DateTime: 1970-01-01 00:00:00\nRemote: Local Client / Local Control\n"
              "Mouse: No Mouse / Regular Buttons / No Wheel / No Horiz Wheel\nTouch: 0\n");
}

TEST(SystemReportText, TouchIsTheLastLineAndRemoteClientLinesFollowIt) {
    SystemFacts facts = SampleFacts();
    std::vector<std::string> lines = Lines(platform::FormatSystemReport(facts));
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines.back(), "Touch: 10");

    facts.thinClient = "ThinClient.Hostname: desk\nThinClient.Domain: ward\n";
    facts.bigEndian = true;
    facts.remoteSession = true;
    facts.remoteControl = true;
    lines = Lines(platform::FormatSystemReport(facts));
    // The 18 usual lines plus the two thin-client lines, which bring their own line feeds.
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[1], "Endianness: Big");
    EXPECT_EQ(lines[15], "Remote: Remote Client / Remote Control");
    EXPECT_EQ(lines[17], "Touch: 10");
    EXPECT_EQ(lines[18], "ThinClient.Hostname: desk");
    EXPECT_EQ(lines[19], "ThinClient.Domain: ward");
}

// The mapping lists, for each physical button in turn, the logical button it acts as. {3, 2, 1, 4,
// 5} therefore has left and right exchanged and a wheel on 4 and 5, but no 6 and 7 for a
// horizontal one.
TEST(MouseText, FollowsThePointersButtonMapping) {
    const struct {
        std::vector<std::uint8_t> mapping;
        const char* expected;
    } cases[] = {
        {{}, "No Mouse / Regular Buttons / No Wheel / No Horiz Wheel"},
        {{1, 2, 3}, "Has Mouse / Regular Buttons / No Wheel / No Horiz Wheel"},
        {{3, 2, 1, 4, 5}, "Has Mouse / Swapped Buttons / Has Wheel / No Horiz Wheel"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "Has Mouse / Regular Buttons / Has Wheel / Has Horiz Wheel"},
        // Physical buttons 4 and 5 turned off (0): no wheel, whatever the count.
        {{1, 2, 3, 0, 0, 6, 7}, "Has Mouse / Regular Buttons / No Wheel / Has Horiz Wheel"},
        {{1}, "Has Mouse / Regular Buttons / No Wheel / No Horiz Wheel"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::FormatMouseText(c.mapping), c.expected) << c.expected;
}

}  // namespace
