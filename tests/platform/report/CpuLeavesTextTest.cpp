// The processor's identification texts, from a processor the test makes up.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>

#include "platform/report/CpuLeavesText.h"

namespace {

using platform::CpuIdRegisters;

// A processor that answers from a table and zeros elsewhere, and counts
// what it was asked.
class FakeProcessor {
public:
    void Set(std::uint32_t leaf, std::uint32_t subLeaf, CpuIdRegisters registers) {
        leaves_[{leaf, subLeaf}] = registers;
    }
    platform::CpuIdQuery Query() {
        return [this](std::uint32_t leaf, std::uint32_t subLeaf) {
            ++asked_;
            const auto found = leaves_.find({leaf, subLeaf});
            return found == leaves_.end() ? CpuIdRegisters{} : found->second;
        };
    }
    int Asked() const { return asked_; }

private:
    std::map<std::pair<std::uint32_t, std::uint32_t>, CpuIdRegisters> leaves_;
    int asked_ = 0;
};

TEST(CpuIdText, IsLeafZeroAsSignedDecimalsInTheOrderEdxEcxEbxEax) {
    FakeProcessor cpu;
    // "GenuineIntel": EBX "Genu", EDX "ineI", ECX "ntel".
    cpu.Set(0, 0, {0x16, 0x756E6547, 0x6C65746E, 0x49656E69});
    EXPECT_EQ(platform::GetCpuIdText(cpu.Query()), "12313841691818588270197016915922");
}

TEST(CpuIdText, RegistersWithTheTopBitSetAreNegative) {
    FakeProcessor cpu;
    cpu.Set(0, 0, {0, 0x80000000u, 1, 0xFFFFFFFFu});
    EXPECT_EQ(platform::GetCpuIdText(cpu.Query()), "-11-21474836480");
}

TEST(CpuLeavesText, GroupsEachLeafWithZeroRegistersLeftEmpty) {
    FakeProcessor cpu;
    cpu.Set(0, 0, {2, 1, 1, 1});
    cpu.Set(1, 0, {0x000906EA, 0, 0x7FFAFBBF, 0xBFEBFBFF});
    cpu.Set(2, 0, {0, 0, 0, 0x10});
    EXPECT_EQ(platform::GetCpuLeavesText(cpu.Query()),
              "00000001-000906EA,,7FFAFBBF,BFEBFBFF 00000002-,,,00000010");
}

TEST(CpuLeavesText, AllZeroLeafHasNoGroup) {
    FakeProcessor cpu;
    cpu.Set(0, 0, {3, 1, 1, 1});
    cpu.Set(1, 0, {1, 0, 0, 0});
    cpu.Set(3, 0, {0, 0, 0, 3});
    EXPECT_EQ(platform::GetCpuLeavesText(cpu.Query()), "00000001-00000001,,, 00000003-,,,00000003");
}

TEST(CpuLeavesText, ExtendedLeavesFollowFromTheirBaseToTheHighest) {
    FakeProcessor cpu;
    cpu.Set(0, 0, {1, 0, 0, 0});
    cpu.Set(1, 0, {0xA, 0, 0, 0});
    cpu.Set(0x80000000u, 0, {0x80000002u, 0, 0, 0});
    cpu.Set(0x80000002u, 0, {0x65746E49, 0, 0, 0});
    cpu.Set(0x80000003u, 0, {0xFF, 0, 0, 0});  // beyond the highest: never asked
    EXPECT_EQ(platform::GetCpuLeavesText(cpu.Query()),
              "00000001-0000000A,,, 80000000-80000002,,, 80000002-65746E49,,,");
}

// The cache leaf's sub-leaves go on while EAX has any of bits 4 to 7 set,
// whatever the other bits say, and after the leaf walks.
TEST(CpuLeavesText, CacheSubLeavesStopAtTheFirstWithoutBitsFourToSeven) {
    FakeProcessor cpu;
    cpu.Set(0, 0, {4, 0, 0, 0});
    cpu.Set(4, 0, {0x121, 0x1C0003F, 0x3F, 0});
    cpu.Set(4, 1, {0x10, 0, 0, 0});   // bit 4 alone
    cpu.Set(4, 2, {0x0F, 1, 1, 1});   // bits 0 to 3 only: the end
    cpu.Set(4, 3, {0x163, 0, 0, 0});  // never reached
    EXPECT_EQ(platform::GetCpuLeavesText(cpu.Query()),
              "00000004-00000121,01C0003F,0000003F, "
              "00000004,00000000-00000121,01C0003F,0000003F, "
              "00000004,00000001-00000010,,,");
}

TEST(CpuLeavesText, CacheLeafIsWalkedEvenBelowTheHighestBasicLeaf) {
    FakeProcessor cpu;
    cpu.Set(0, 0, {1, 0, 0, 0});
    cpu.Set(4, 0, {0x20, 0, 0, 0});
    EXPECT_EQ(platform::GetCpuLeavesText(cpu.Query()), "00000004,00000000-00000020,,,");
}

TEST(CpuLeavesText, ProcessorThatAnswersNothingGivesTheEmptyText) {
    FakeProcessor cpu;
    EXPECT_EQ(platform::GetCpuLeavesText(cpu.Query()), "");
}

// A processor whose cache leaf never ends (only a broken one would) is not
// asked for ever.
TEST(CpuLeavesText, EndlessCacheLeafIsCutAfter256SubLeaves) {
    FakeProcessor cpu;
    for (std::uint32_t subLeaf = 0; subLeaf < 300; ++subLeaf) cpu.Set(4, subLeaf, {0xF0, 0, 0, 0});
    const String text = platform::GetCpuLeavesText(cpu.Query());
    EXPECT_EQ(text.CountChar(' ') + 1, 256u);
    EXPECT_TRUE(text.EndsWith("00000004,000000FF-000000F0,,,")) << text.substr(text.size() - 40);
}

}  // namespace
