// The report gathered on this machine, and the fallbacks where the
// environment lacks what Windows always sets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/report/SystemReport.h"
#include "platform/system/MachineIdentity.h"
#include "platform/system/UserName.h"
#include "support/ChildProcess.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::vector<unsigned> Octets(const std::string& dotted) {
    std::vector<unsigned> octets(4, 0);
    std::sscanf(dotted.c_str(), "%u.%u.%u.%u", &octets[0], &octets[1], &octets[2], &octets[3]);
    return octets;
}

TEST(SystemReport, OnThisMachineHasEighteenLinesAHostNameAndSortedAddresses) {
    const std::string report = platform::GetSystemReport();
    ASSERT_TRUE(report.ends_with("\n"));
    const std::vector<std::string> lines = Lines(report);
    ASSERT_EQ(lines.size(), 18u) << report;
    const char* labels[] = {"Version: ", "Endianness: ", "Debugger: ", "OS: ", "UUID: ", "CPUID: ",
                            "CPU: ", "Domain: ", "Username: ", "Hostname: ", "IP: ", "Subnet: ",
                            "MAC: ", "Volume: ", "DateTime: ", "Remote: ", "Mouse: ", "Touch: "};
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with(labels[i])) << lines[i];

    char hostName[256] = {};
    gethostname(hostName, sizeof hostName - 1);
    EXPECT_NE(lines[9], "Hostname: ");
    EXPECT_EQ(lines[9], std::string("Hostname: ") + hostName);

    std::vector<std::vector<unsigned>> addresses;
    const std::string list = lines[10].substr(4);
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        addresses.push_back(Octets(list.substr(start, comma - start)));
        start = comma + 1;
    }
    EXPECT_TRUE(std::is_sorted(addresses.begin(), addresses.end())) << lines[10];
}

TEST(SystemReport, UnsetUserAndSystemVariablesFallBackToTheAccountAndTheKernel) {
    testsupport::InChildProcess([] {
        unsetenv("USERNAME");
        unsetenv("OS");
        unsetenv("USERDOMAIN");
        EXPECT_EQ(std::string(platform::GetUserNameText()), platform::GetSessionUserName());
        EXPECT_EQ(std::string(platform::GetOperatingSystemText()), platform::ReadOperatingSystemName());
        EXPECT_NE(platform::GetOperatingSystemText(), "");
        EXPECT_EQ(platform::GetDomainText(), "");

        setenv("USERNAME", "  alice \t", 1);
        setenv("OS", "Windows_NT", 1);
        setenv("USERDOMAIN", " WARD ", 1);
        EXPECT_EQ(platform::GetUserNameText(), "alice");
        EXPECT_EQ(platform::GetOperatingSystemText(), "Windows_NT");
        EXPECT_EQ(platform::GetDomainText(), "WARD");
        EXPECT_EQ(platform::GetEnvironmentText("VELKORA_SURELY_UNSET"), "");
    });
}

TEST(SystemReport, PiecesAgreeWithTheWholeReport) {
    const std::vector<std::string> lines = Lines(platform::GetSystemReport());
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[4], "UUID: " + std::string(platform::GetComputerUuidText()));
    EXPECT_EQ(lines[5], "CPUID: " + std::string(platform::GetCpuIdText()));
    EXPECT_EQ(lines[10], "IP: " + std::string(platform::GetLocalAddresses()));
    EXPECT_EQ(lines[11], "Subnet: " + std::string(platform::GetSubnetMaskText()));
    EXPECT_EQ(lines[12], "MAC: " + std::string(platform::GetMacAddressesText()));
    EXPECT_EQ(lines[13], "Volume: " + std::string(platform::GetVolumeSerialText()));
    EXPECT_EQ(lines[15], "Remote: " + std::string(platform::GetRemoteText()));
    EXPECT_EQ(lines[16], "Mouse: " + std::string(platform::GetMouseText()));
    EXPECT_EQ(platform::GetThinClientText(), "");
}

}  // namespace
