// The scene controller's body area: made by the scene model's maker on a
// load, left when another number is chosen, kept when the same one is.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "anatomy/scene/DataSynk.h"

namespace {

struct Load {
    std::int32_t number, globalRiskUid, orientation;
    bool operator==(const Load&) const = default;
};

// Body areas stand in as tokens: the controller only holds and hands them
// out, so a pointer that owns a token serves.
class DataSynkBodyArea : public ::testing::Test {
protected:
    void SetUp() override {
        DataSynk::SetBodyAreaMaker([this](std::int32_t number, std::int32_t uid, std::int32_t orientation) {
            loads.push_back({number, uid, orientation});
            const auto token = std::make_shared<int>(number);
            tokens.push_back(token);
            return std::shared_ptr<BodyArea>(token, reinterpret_cast<BodyArea*>(token.get()));
        });
    }
    void TearDown() override { DataSynk::SetBodyAreaMaker({}); }

    std::vector<Load> loads;
    std::vector<std::weak_ptr<int>> tokens;
};

}  // namespace

TEST_F(DataSynkBodyArea, IsAZeroSizedControlWithoutABodyAreaUntilALoad) {
    DataSynk synk;
    EXPECT_EQ(synk.name, "DataSynk");
    EXPECT_EQ(synk.GetWidth(), 0);
    EXPECT_EQ(synk.GetHeight(), 0);
    EXPECT_FALSE(synk.GetBodyArea());
    EXPECT_EQ(synk.GetBodyAreaNumber(), 0);
    synk.LoadBodyArea(3, 1234, 2);
    EXPECT_TRUE(synk.GetBodyArea());
    EXPECT_EQ(synk.GetBodyAreaNumber(), 3);
    EXPECT_EQ(loads, std::vector<Load>{(Load{3, 1234, 2})});
}

TEST_F(DataSynkBodyArea, ChangingToTheCurrentNumberDoesNothing) {
    DataSynk synk;
    synk.LoadBodyArea(2, 0, 0);
    const auto first = synk.GetBodyArea();
    synk.ChangeBodyArea(2);
    EXPECT_EQ(synk.GetBodyArea(), first);
    EXPECT_EQ(loads.size(), 1u);
}

TEST_F(DataSynkBodyArea, ChangingLeavesTheCurrentBodyAreaAndLoadsTheNewOne) {
    DataSynk synk;
    synk.LoadBodyArea(2, 0, 0);
    synk.ChangeBodyArea(5);
    EXPECT_TRUE(tokens[0].expired()) << "the old body area is released";
    EXPECT_EQ(synk.GetBodyAreaNumber(), 5);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1].number, 5);
    EXPECT_TRUE(synk.GetBodyArea());
}

TEST_F(DataSynkBodyArea, ChangingToZeroLeavesWithoutLoading) {
    DataSynk synk;
    synk.LoadBodyArea(4, 0, 0);
    synk.ChangeBodyArea(0);
    EXPECT_FALSE(synk.GetBodyArea());
    EXPECT_EQ(synk.GetBodyAreaNumber(), 0);
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_TRUE(tokens[0].expired());
}

TEST(DataSynkWithoutModel, ALoadWithoutAMakerLeavesNoBodyArea) {
    DataSynk synk;
    synk.LoadBodyArea(1, 0, 0);
    EXPECT_FALSE(synk.GetBodyArea());
    EXPECT_EQ(synk.GetBodyAreaNumber(), 1);
}
