// Resetting the alignment of the anatomy with the scans: the scan set's
// global transform and the body area's template and view transforms back to
// identity, with either or both of them let go by a change of body area.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "support/GLTestWindow.h"
#include "volume/set/VolumeTexture.h"

namespace {

// A controller whose body area and scan set the test chooses.
class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

// The angle is in radians, about 40 degrees around z, enough to make the matrix differ clearly
// from identity.
const glm::dmat4 Turned = glm::rotate(glm::dmat4(1.0), 0.7, glm::dvec3(0.0, 0.0, 1.0));
const glm::dvec4 Moved(10.0, -4.0, 2.5, 1.0);
const glm::dvec4 Origin(0.0, 0.0, 0.0, 1.0);

// Rotation, translation and scale are all moved off identity in both transforms, so a reset that
// misses one part is caught by ExpectIdentity.
void Misalign(BodyArea& area) {
    area.SetTemplateTransform(Turned, Moved, glm::dvec4(2.0, 2.0, 2.0, 1.0));
    area.SetViewTransform(Turned, Moved, 3.0);
}

void Misalign(VolumeTexture& volumes) { volumes.SetGlobalTransform(Turned, Moved, glm::dvec4(0.5, 0.5, 0.5, 1.0)); }

// Compared exactly, with no tolerance: the reset has to put identity in place. Undoing the turn by
// its inverse could leave rounding errors and fail here.
void ExpectIdentity(const BodyArea& area) {
    const BodyArea::TemplateTransform t = area.GetTemplateTransform();
    EXPECT_EQ(t.rotation, glm::dmat4(1.0));
    EXPECT_EQ(t.translation, Origin);
    EXPECT_EQ(t.scale, glm::dvec4(1.0));
    const BodyArea::UniformTransform v = area.GetViewTransform();
    EXPECT_EQ(v.rotation, glm::dmat4(1.0));
    EXPECT_EQ(v.translation, Origin);
    EXPECT_EQ(v.scale, 1.0);
}

void ExpectIdentity(const VolumeTexture& volumes) {
    const VolumeTexture::GlobalTransform g = volumes.GetGlobalTransform();
    EXPECT_EQ(g.rotation, glm::dmat4(1.0));
    EXPECT_EQ(g.translation, Origin);
    EXPECT_EQ(g.scale, glm::dvec4(1.0));
    // Read through its own getter besides the three parts, so a matrix that did not follow them
    // would show.
    EXPECT_EQ(volumes.GetBaseMatrix(), glm::dmat4(1.0));
}

// Which of the two the controller holds when the reset comes.
struct Holding {
    std::string name;
    bool area;
    bool volumes;
};
void PrintTo(const Holding& h, std::ostream* os) { *os << h.name; }

class DataSynkResetAlignments : public ::testing::TestWithParam<Holding> {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        synk = std::make_shared<SceneSynk>();
        // Both objects are made and misaligned in every case, even when the controller gets null
        // in their place. The fixture's own pointer then lets a test see that the one not handed
        // over was left alone.
        area = BodyArea::Make();
        volumes = std::make_shared<VolumeTexture>();
        Misalign(*area);
        Misalign(*volumes);
        synk->ReplaceScene(GetParam().area ? area : nullptr, GetParam().volumes ? volumes : nullptr);
        // Empties the queue of whatever the setup put there, so that a count of 0 in the case with
        // neither object speaks for ResetAlignments alone.
        RenderTaskQueue::RunAll();
    }
    // The queue is shared between tests, so tasks posted by a reset are run here and not left to
    // the next one.
    void TearDown() override { RenderTaskQueue::RunAll(); }

    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<BodyArea> area;
    std::shared_ptr<VolumeTexture> volumes;
};

}  // namespace

TEST_P(DataSynkResetAlignments, ResetsWhatTheControllerHoldsAndLeavesTheRest) {
    synk->ResetAlignments();
    // One field is enough to show that an object was not reached: Misalign set its translation to
    // Moved, and a reset would have made it Origin.
    if (GetParam().area)
        ExpectIdentity(*area);
    else
        EXPECT_EQ(area->GetTemplateTransform().translation, Moved) << "a let-go body area is not reached";
    if (GetParam().volumes)
        ExpectIdentity(*volumes);
    else
        EXPECT_EQ(volumes->GetGlobalTransform().translation, Moved) << "a let-go scan set is not reached";
    // With neither there is nothing to change and nothing to save.
    if (!GetParam().area && !GetParam().volumes) {
        EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
    }
}

TEST_P(DataSynkResetAlignments, TwoThreadsResettingAtOnceBothFinishOnIdentity) {
    // The two calls may overlap in any way, so only the end state is checked, and only after the
    // join, when no reset is still writing.
    std::thread other([this] { synk->ResetAlignments(); });
    synk->ResetAlignments();
    other.join();
    if (GetParam().area) ExpectIdentity(*area);
    if (GetParam().volumes) ExpectIdentity(*volumes);
}

// The four combinations of the two flags; the name of each becomes the end of its test's name.
INSTANTIATE_TEST_SUITE_P(Holdings, DataSynkResetAlignments,
                         ::testing::Values(Holding{"BodyAreaAndScanSet", true, true},
                                           Holding{"OnlyTheBodyArea", true, false},
                                           Holding{"OnlyTheScanSet", false, true},
                                           Holding{"Neither", false, false}),
                         [](const ::testing::TestParamInfo<Holding>& info) { return info.param.name; });
