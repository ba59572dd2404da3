// The tumour-stage table: lookups enter missing stages, the first record of a
// stage wins.
#include <gtest/gtest.h>

#include "volume/bodyarea/TumorStages.h"

TEST(TumorStages, FirstRecordOfAStageIsKept) {
    // The table is reached through free functions and outlasts a single test, so each test uses a
    // stage number of its own.
    const int stage = 910001;
    TumorStage first;
    first.targetUid = 11;
    first.spread.push_back({12, 1, 0});
    TumorStage second;
    second.targetUid = 99;
    EXPECT_TRUE(AddTumorStage(stage, first));
    EXPECT_FALSE(AddTumorStage(stage, second));
    const TumorStage kept = LookUpTumorStage(stage);
    EXPECT_EQ(kept.targetUid, 11);
    // ASSERT stops the test here if the list is empty, before spread[0] is read.
    ASSERT_EQ(kept.spread.size(), 1u);
    EXPECT_EQ(kept.spread[0].uid, 12);
    EXPECT_EQ(kept.spread[0].sameSide, 1);
    EXPECT_EQ(kept.spread[0].otherSide, 0);
}

TEST(TumorStages, LookingUpAMissingStageEntersAnEmptyRecord) {
    const int stage = 910002;
    // Other tests may already have entered stages, so the growth is measured from here rather than
    // from zero.
    const std::size_t before = TumorStageCount();
    // Reading is not free of side effects: the lookup itself adds the record.
    const TumorStage record = LookUpTumorStage(stage);
    EXPECT_EQ(record.targetUid, 0);
    EXPECT_TRUE(record.spread.empty());
    EXPECT_TRUE(record.name.empty());
    EXPECT_EQ(TumorStageCount(), before + 1);
    EXPECT_TRUE(HasTumorStage(stage));
}
