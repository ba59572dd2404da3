// The processor's identification texts, from a processor the test makes up.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/report/CpuLeavesText.h"

namespace {

using platform::CpuIdRegisters;

// A processor that answers from a table and zeros elsewhere.
class FakeProcessor {
public:
    void Set(std::uint32_t leaf, std::uint32_t subLeaf, CpuIdRegisters registers) {
        leaves_[{leaf, subLeaf}] = registers;
    }
    platform::CpuIdQuery Query() {
        return [this](std::uint32_t leaf, std::uint32_t subLeaf) {
            const auto found = leaves_.find({leaf, subLeaf});
            return found == leaves_.end() ? CpuIdRegisters{} : found->second;
        };
    }

private:
    std::map<std::pair<std::uint32_t, std::uint32_t>, CpuIdRegisters> leaves_;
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

struct Leaf {
    std::uint32_t leaf;
    std::uint32_t subLeaf;
    CpuIdRegisters registers;
};

struct LeavesCase {
    const char* rule;
    std::vector<Leaf> leaves;
    const char* expected;
};

const LeavesCase kLeavesCases[] = {
    {"a zero register leaves its field empty",
     {{0, 0, {2, 1, 1, 1}}, {1, 0, {0x000906EA, 0, 0x7FFAFBBF, 0xBFEBFBFF}}, {2, 0, {0, 0, 0, 0x10}}},
     "00000001-000906EA,,7FFAFBBF,BFEBFBFF 00000002-,,,00000010"},
    {"an all-zero leaf has no group",
     {{0, 0, {3, 1, 1, 1}}, {1, 0, {1, 0, 0, 0}}, {3, 0, {0, 0, 0, 3}}},
     "00000001-00000001,,, 00000003-,,,00000003"},
    {"extended leaves run from their base to the highest, which EAX of the base names",
     {{0, 0, {1, 0, 0, 0}},
      {1, 0, {0xA, 0, 0, 0}},
      {0x80000000u, 0, {0x80000002u, 0, 0, 0}},
      {0x80000002u, 0, {0x65746E49, 0, 0, 0}},
      {0x80000003u, 0, {0xFF, 0, 0, 0}}},
     "00000001-0000000A,,, 80000000-80000002,,, 80000002-65746E49,,,"},
    // The cache leaf's sub-leaves go on while EAX has any of bits 4 to 7
    // set, whatever the other bits say, and come after the leaf walks.
    {"cache sub-leaves stop at the first without bits 4 to 7",
     {{0, 0, {4, 0, 0, 0}},
      {4, 0, {0x121, 0x1C0003F, 0x3F, 0}},
      {4, 1, {0x10, 0, 0, 0}},
      {4, 2, {0x0F, 1, 1, 1}},
      {4, 3, {0x163, 0, 0, 0}}},
     "00000004-00000121,01C0003F,0000003F, "
     "00000004,00000000-00000121,01C0003F,0000003F, "
     "00000004,00000001-00000010,,,"},
    {"the cache leaf is walked even above the highest basic leaf",
     {{0, 0, {1, 0, 0, 0}}, {4, 0, {0x20, 0, 0, 0}}},
     "00000004,00000000-00000020,,,"},
};

TEST(CpuLeavesText, GroupsFollowTheLeafWalkRules) {
    for (const LeavesCase& c : kLeavesCases) {
        FakeProcessor cpu;
        for (const Leaf& leaf : c.leaves) cpu.Set(leaf.leaf, leaf.subLeaf, leaf.registers);
        EXPECT_EQ(platform::GetCpuLeavesText(cpu.Query()), c.expected) << c.rule;
    }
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
