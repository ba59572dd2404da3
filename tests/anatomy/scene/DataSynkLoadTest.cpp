// The scene controller opening body area 1 of the tiny phantom by its
// bitmap slices (no series loader: the DICOM road is the document's), its
// structures loaded by the posted task, the change that leaves a body area,
// and the slice keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <filesystem>
#include <string>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/support/DataSynkFixture.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/keys/HotkeyManager.h"
#include "gui/progress/ProgressBarForm.h"
#include "gl/view/Viewport.h"
#include "gl/window/Keyboard.h"
#include "platform/input/VirtualKeys.h"
#include "support/LogCapture.h"
#include "volume/elements/ElementSignals.h"
#include "volume/bodyarea/BMPSet.h"
#include "volume/set/VolumeTexture.h"

namespace {

using synktest::FindChild;
using Messages = std::vector<std::string>;

constexpr std::int32_t Thyroid = 2000205, CervicalCord = 2000206, LeftEye = 2000202;

// The messages of the log that are among these, in their order.
Messages Only(const Messages& all, const Messages& wanted) {
    Messages kept;
    // Walks the log, not the wanted list, so the result keeps the log's order and its repeats. A
    // step logged twice or out of turn makes the comparison with the expected list fail.
    for (const std::string& m : all)
        if (std::find(wanted.begin(), wanted.end(), m) != wanted.end()) kept.push_back(m);
    return kept;
}

// Whether a message begins and ends so.
bool Logged(const Messages& all, const std::string& begin, const std::string& end) {
    return std::any_of(all.begin(), all.end(), [&](const std::string& m) {
        // The length test comes first: without it the subtraction for the end part could wrap
        // below zero, and the two parts could overlap. With begin "ab" and end "bc", the message
        // "abc" has 3 characters where 4 are needed, so it does not match.
        return m.size() >= begin.size() + end.size() && m.rfind(begin, 0) == 0 &&
               m.compare(m.size() - end.size(), end.size(), end) == 0;
    });
}

// Both sides must match exactly, so an element shown on both sides fails a check for the left
// alone. An unknown uid gives false and fails the expectation instead of crashing the test.
bool Shown(std::int32_t uid, bool left, bool right) {
    const Element* element = Element::Find(uid);
    return element && element->shownLeft.load() == left && element->shownRight.load() == right;
}

// A key down as the key messages leave it: held in the table, then fired.
void PressKey(int key) {
    Keyboard::KeyState[std::size_t(key)] = 0x80;
    HotkeyManager::Instance()->OnKeyDown(key);
    // The key table is shared by the whole program, so the key is let go again; otherwise it would
    // still read as held after this press.
    Keyboard::KeyState[std::size_t(key)] = 0;
}

class DataSynkLoad : public synktest::DataSynkFixture {};

}  // namespace

TEST_F(DataSynkLoad, LogsItsStepsInOrderAndTurnsOnTheStageByTheBitmapSlices) {
    // Capturing has to begin before the load, which logs its steps while it runs.
    testsupport::LogCapture log;
    synk->LoadBodyArea(1, 3000003, 2);
    EXPECT_EQ(Only(log.Messages(), {"Loading Body Area", "Loading Volume", "Loading Typical Elements"}),
              (Messages{"Loading Body Area", "Loading Volume", "Loading Typical Elements"}));
    // Checked before the posted task has run: the stage sets these flags during LoadBodyArea
    // itself and does not wait for the meshes.
    EXPECT_TRUE(Shown(Thyroid, true, true)) << "the affected thyroid gland on both sides";
    EXPECT_TRUE(Shown(CervicalCord, true, true)) << "its spread to the cervical spinal cord on both sides";
    EXPECT_TRUE(Logged(log.Messages(), "Turning on Affected Tissue: ", " (Left=1, Right=1)"));
    EXPECT_TRUE(Logged(log.Messages(), "Turning on Tissue Spread (Midline): ", " (Left=1, Right=1)"));

    const std::shared_ptr<VolumeTexture> volumes = synk->GetVolumeTexture();
    ASSERT_EQ(volumes->GetCount(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<BMPSet>(volumes->GetFirst().lock())) << "the bitmap road";
    const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
    EXPECT_EQ(area->GetGrid().sliceCount, 16) << "set up from definition 1";
    EXPECT_EQ(area->GetScanVolumes(), volumes);
    EXPECT_EQ(area->GetAuxiliaryVolumes(), synk->GetAuxiliaryVolumeTexture()) << "drawn in the slices too";
    EXPECT_EQ(area->GetRayCaster(), synk->GetRayCaster());
    // The load has posted its structure task; it is run here so that it does not stay waiting when
    // the test ends.
    RunStructureLoad();
}

TEST_F(DataSynkLoad, OneSidedStageTurnsOnItsSideAndBlendsItsOverlays) {
    synk->LoadBodyArea(1, 0, -1);
    // Locked into an owning pointer, so the first scan set outlives the second load. Its address
    // then cannot be used again for the new set, which the comparison of the two pointers relies
    // on.
    const auto plain = synk->GetVolumeTexture()->GetFirst().lock();
    RunStructureLoad();
    // Clears what the first load left visible, so the flags read below come from the staged load
    // alone.
    Element::HideAll();
    synk->LoadBodyArea(1, 3000004, 0);
    EXPECT_TRUE(Shown(LeftEye, true, false)) << "the left eye on the left only";
    RunStructureLoad();
    const auto staged = synk->GetVolumeTexture()->GetFirst().lock();
    ASSERT_TRUE(plain && staged);
    EXPECT_NE(plain, staged);
    EXPECT_NE(plain->voxels, staged->voxels) << "the \"L\" overlays blended into the slices";
}

TEST_F(DataSynkLoad, TheStructureTaskShowsItsProgressFormAndAttachesEveryMeshOfTheArchive) {
    synk->LoadBodyArea(1, 0, -1);
    const int w = GL::ScaledCellWidth, h = GL::ScaledCellHeight;
    std::vector<String> messages;
    std::shared_ptr<Control> form;
    // Looks the form up afresh on each call and leaves the result in form, null when there is
    // none. A text is recorded only if the form found is a progress bar form.
    const auto readForm = [&] {
        form = FindChild(document, "ElementsProgressBarForm");
        if (const auto progress = std::dynamic_pointer_cast<ProgressBarForm>(form))
            messages.push_back(progress->bar->GetText());
    };
    // The unload clears the highlights with the signal (one is lit to be
    // cleared); the centring comes
    // last, while the form is still attached.
    Element::Highlight(Element::Find(Thyroid), false, false);
    // Connected after the highlight above, so that call is not recorded. The connection is scoped
    // because its slot refers to locals of this test: it ends with them, even on an early return.
    boost::signals2::scoped_connection clearing = ElementHighlightChanged().connect(readForm);
    int centred = 0;
    SetCenterOnTargetHook([&] {
        ++centred;
        // Disconnected before the last reading, so a later highlight change cannot add a text and
        // messages.back() stays the one seen at the centring.
        clearing.disconnect();
        readForm();
        // A failed ASSERT in here leaves only the lambda, and the test goes on. The count is
        // raised first, so the centring is counted even then.
        ASSERT_TRUE(form);
        // Progress forms step along a diagonal so that several stay
        // readable: the same shift on both axes from the asked place.
        const int shift = form->top.load() - h / 2;
        // With w = 800 and h = 600 the asked place is left 300, top 300. A form stepped by 20
        // stands at 320, 320: shift is 20 and left minus 300 is 20 as well.
        EXPECT_EQ(form->left.load() - (w / 2 - w / 8), shift);
        EXPECT_LE(std::abs(shift), 10 * DefaultFont->GetLineHeight());
        EXPECT_FALSE(form->hidden.load());
    });
    RunStructureLoad();
    EXPECT_EQ(centred, 1);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "Clearing Loaded Anatomical Objects...");
    EXPECT_EQ(messages.back(), "Loading Anatomical Objects...");
    // The local form still owns the object, so this tells that it has left the document, not that
    // it was destroyed.
    EXPECT_FALSE(FindChild(document, "ElementsProgressBarForm")) << "detached after the task";

    synktest::ExpectEveryMeshAttached(synk->GetBodyArea()->GetAnatomicalStructures(), 1);
}

TEST_F(DataSynkLoad, WithoutAMeshArchiveTheUserIsToldAndTheSceneStays) {
    // Removed before the load, so that the archive is already gone when the posted task looks for
    // it.
    std::filesystem::remove(scope.Native("Viewer/Data/Y1.zip.tiny"));
    const auto box = std::make_shared<MessageBoxForm>();
    TheMessageBoxForm = box;
    synk->LoadBodyArea(1, 0, -1);
    RunStructureLoad();
    // The global is cleared once the task has run, so later tests do not meet this box; the local
    // pointer keeps it alive for the checks below.
    TheMessageBoxForm = nullptr;
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(box->GetTitle(), "Loading Body Area Structures");
    EXPECT_EQ(box->GetMessage(), "Unable to load body area anatomical structures.");
    EXPECT_EQ(synk->GetVolumeTexture()->GetCount(), 1u) << "the scan is there all the same";
}

TEST_F(DataSynkLoad, BothScanRoadsFailingLeaveTheScanSetAsItWas) {
    // With NoBodyArea set the scan is still loaded but no structure task is posted, so tests that
    // set it need no RunStructureLoad.
    NoBodyArea = true;
    synk->LoadBodyArea(1, 0, -1);
    const auto first = synk->GetVolumeTexture()->GetFirst().lock();
    ASSERT_TRUE(first);
    synk->LoadBodyArea(3, 0, -1);  // a definition without scans
    EXPECT_EQ(synk->GetVolumeTexture()->GetCount(), 1u);
    EXPECT_EQ(synk->GetVolumeTexture()->GetFirst().lock(), first);
}

TEST_F(DataSynkLoad, NoBodyAreaPostsNoTaskAndCentresAtOnce) {
    NoBodyArea = true;
    int centred = 0;
    // With no task to centre at its end, the load has to call the hook itself, before it returns.
    SetCenterOnTargetHook([&] { ++centred; });
    synk->LoadBodyArea(1, 0, -1);
    EXPECT_EQ(centred, 1);
    EXPECT_TRUE(NothingPosted());
    EXPECT_FALSE(FindChild(document, "ElementsProgressBarForm"));
}

TEST_F(DataSynkLoad, NoBodyAreaTextureLoadsNoScan) {
    NoBodyArea = NoBodyAreaTexture = true;
    synk->LoadBodyArea(1, 0, -1);
    EXPECT_EQ(synk->GetVolumeTexture()->GetCount(), 0u);
}

TEST_F(DataSynkLoad, ChangingToTheCurrentNumberChangesNothing) {
    NoBodyArea = true;
    CurrentBodyAreaNumber = 1;
    synk->LoadBodyArea(1, 0, -1);
    const auto area = synk->GetBodyArea();
    const auto volumes = synk->GetVolumeTexture();
    synk->ChangeBodyArea(1);
    EXPECT_EQ(synk->GetBodyArea(), area);
    EXPECT_EQ(synk->GetVolumeTexture(), volumes);
    EXPECT_EQ(volumes->GetCount(), 1u);
}

TEST_F(DataSynkLoad, ChangingHomeLeavesNoSceneAndTheKeysInertUntilTheNextLoad) {
    NoBodyArea = true;
    synk->LoadBodyArea(1, 0, -1);
    Element* thyroid = Element::Find(Thyroid);
    ASSERT_TRUE(thyroid);
    // Shown and highlighted before the change, so that leaving the body area meets an element in
    // both states.
    Element::SetVisible(thyroid, {true, true, false});
    Element::Highlight(thyroid, false, false);
    synk->ChangeBodyArea(-1);
    EXPECT_FALSE(synk->GetBodyArea());
    EXPECT_FALSE(synk->GetVolumeTexture());
    EXPECT_FALSE(thyroid->IsShown()) << "hidden and no longer highlighted";
    EXPECT_EQ(CurrentBodyAreaNumber.load(), -1);
    EXPECT_EQ(synk->GetCurrentSlice(), -1);
    // No expectation follows: the key and the update just have to get through with neither a body
    // area nor a scan set to work on.
    PressKey(platform::VK_PRIOR);
    synk->OnUpdate();

    synk->ChangeBodyArea(1);
    EXPECT_TRUE(synk->GetBodyArea()) << "the next load makes both again";
    EXPECT_EQ(synk->GetVolumeTexture()->GetCount(), 1u);
}

struct SliceKey {
    const char* name;
    int key;
    // Only the sign is read: above 0 the key must land on a higher slice number, otherwise on a
    // lower one.
    int step;
};

void PrintTo(const SliceKey& key, std::ostream* out) { *out << key.name; }

// DataSynkFixture is a plain fixture, so the parameter comes in through WithParamInterface beside
// it.
class DataSynkSliceKeys : public synktest::DataSynkFixture, public ::testing::WithParamInterface<SliceKey> {};

TEST_P(DataSynkSliceKeys, StepToTheNeighbouringScanSlice) {
    NoBodyArea = true;
    synk->LoadBodyArea(1, 0, -1);
    // From a scan slice in the middle, where both neighbours exist; the
    // body area's own step from the same place tells where the key must land.
    const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
    const auto toMiddle = [&] {
        area->ResetClickPosition();
        return area->GetCurrentSlice();
    };
    const std::int32_t middle = toMiddle();
    PressKey(GetParam().key);
    // Read before toMiddle runs again, which moves the slice back and would lose the key's result.
    const std::int32_t pressed = synk->GetCurrentSlice();
    // Compares two truth values: for PageDown the step is -1, so pressed must not be above middle.
    // The next check rules out equality, which leaves strictly below.
    EXPECT_EQ(pressed > middle, GetParam().step > 0);
    EXPECT_NE(pressed, middle);
    // Goes back to the start as well as checking it: the body area's own step is comparable with
    // the key's only from the same slice.
    ASSERT_EQ(toMiddle(), middle);
    if (GetParam().step > 0)
        area->NextScanSlice();
    else
        area->PreviousScanSlice();
    EXPECT_EQ(pressed, area->GetCurrentSlice());
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, DataSynkSliceKeys,
                         ::testing::Values(SliceKey{"PageUp", platform::VK_PRIOR, 1}, SliceKey{"Up", platform::VK_UP, 1},
                                           SliceKey{"PageDown", platform::VK_NEXT, -1},
                                           SliceKey{"Down", platform::VK_DOWN, -1}),
                         [](const auto& info) { return std::string(info.param.name); });
