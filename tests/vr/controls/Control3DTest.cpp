// The tree of 3D controls: placement, drawing and picking traversal, the
// child list, device attachment and the shared programs.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>

#include "gl/shaders/glShader.h"
#include "support/GLTestWindow.h"
#include "vr/controls/Programs3D.h"
#include "vr/input/Interaction3D.h"
#include "vr/controls/ControlTestSupport.h"

using controltest::RecordingControl;

namespace {

// Drives small control trees through drawing, picking, placement and device poses, and checks the
// outcome through what RecordingControl counted or which hits it returned. The tree tests hide or
// reorder children and compare the traversal before and after. The device tests construct a
// control with a device index, push hand-built poses through the shared Interaction3D instance and
// read back the control's visibility and matrices. That instance is shared between tests, so the
// tests that feed poses give their controls different indices.
const glm::vec4 kOrigin(0.0f, 0.0f, 0.0f, 1.0f);
// With w at 0 a matrix turns this direction but never shifts it, while the w of 1 in kOrigin lets
// a translation move that point.
const glm::vec4 kAhead(0.0f, 0.0f, -1.0f, 0.0f);

// Passing a parent does not put the control in that parent's child list, so tests call AddChild as
// well. A negative distance means the control reports no hit of its own.
std::shared_ptr<RecordingControl> MakeRecording(Control3D* parent, float distance = -1.0f,
                                                glm::mat4 local = glm::mat4(1.0f)) {
    return Control3D::Make<RecordingControl>(parent, local, distance);
}

// The 3x4 pose is row-major: the ones on the diagonal give no rotation, and the position goes into
// the last column of the three rows.
vr::TrackedDevicePose_t PoseAt(float x, float y, float z, bool valid, bool connected) {
    vr::TrackedDevicePose_t pose{};
    pose.mDeviceToAbsoluteTracking.m[0][0] = 1.0f;
    pose.mDeviceToAbsoluteTracking.m[1][1] = 1.0f;
    pose.mDeviceToAbsoluteTracking.m[2][2] = 1.0f;
    pose.mDeviceToAbsoluteTracking.m[0][3] = x;
    pose.mDeviceToAbsoluteTracking.m[1][3] = y;
    pose.mDeviceToAbsoluteTracking.m[2][3] = z;
    pose.bPoseIsValid = valid;
    pose.bDeviceIsConnected = connected;
    return pose;
}

// Handlers are picked by device index, so that is the one field set and the rest stays zero.
vr::VREvent_t EventOf(std::uint32_t device) {
    vr::VREvent_t event{};
    event.trackedDeviceIndex = device;
    return event;
}

// Compares cell by cell with a tolerance for float rounding, and goes on after a mismatch so that
// a failure lists the wrong cells.
void ExpectMatrixNear(const glm::mat4& actual, const glm::mat4& expected) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], 1e-5f) << "column " << c << " row " << r;
}

}  // namespace

TEST(Control3DTree, AHiddenParentHidesItsVisibleChildrenAndAnInvisibleOneToo) {
    for (const bool hideByFlag : {true, false}) {
        auto parent = MakeRecording(nullptr);
        auto child = MakeRecording(parent.get());
        parent->AddChild(child);
        parent->Draw(glm::mat4(1.0f));
        // The child must have been drawn once here, or the unchanged count after hiding would
        // prove nothing.
        ASSERT_EQ(child->draws, 1);
        if (hideByFlag) parent->SetHidden(true);
        else parent->SetVisible(false);
        parent->Draw(glm::mat4(1.0f));
        EXPECT_EQ(parent->draws, 1);
        EXPECT_EQ(child->draws, 1) << (hideByFlag ? "hidden" : "invisible") << " parent drew its child";
    }
}

TEST(Control3DTree, DrawHandsDownTheWorldMatrixThatGetWorldMatrixFinds) {
    // Turning and shifting do not commute, so a swapped product shows up: parent times child puts
    // the child near (0.76, 2, 2.56), while child times parent would give (1, 2, 2.5).
    const glm::mat4 parentLocal = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)), 0.5f,
                                              glm::vec3(0, 1, 0));
    const glm::mat4 childLocal = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -0.5f));
    auto parent = MakeRecording(nullptr, -1.0f, parentLocal);
    auto child = MakeRecording(parent.get(), -1.0f, childLocal);
    parent->AddChild(child);
    parent->Draw(glm::mat4(1.0f));
    ExpectMatrixNear(child->lastWorld, parentLocal * childLocal);
    ExpectMatrixNear(child->GetWorldMatrix(), parentLocal * childLocal);
}

TEST(Control3DTree, PickingSkipsHiddenAndInvisibleSubtrees) {
    auto root = MakeRecording(nullptr);
    auto shown = MakeRecording(root.get(), 1.0f);
    auto hidden = MakeRecording(root.get(), 2.0f);
    auto invisible = MakeRecording(root.get(), 3.0f);
    // Shown itself and nearest of all at 0.5, so it can be absent from the hits only because its
    // parent is hidden.
    auto underHidden = MakeRecording(hidden.get(), 0.5f);
    root->AddChild(shown);
    root->AddChild(hidden);
    root->AddChild(invisible);
    hidden->AddChild(underHidden);
    hidden->SetHidden(true);
    invisible->SetVisible(false);
    const Control3DHits hits = root->Pick(1, glm::mat4(1.0f), kOrigin, kAhead);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].second, shown.get());
    hidden->SetHidden(false);
    // The three are 1.0, 2.0 and 0.5; the invisible control at 3.0 is still skipped, and the root
    // has a negative distance.
    EXPECT_EQ(root->Pick(1, glm::mat4(1.0f), kOrigin, kAhead).size(), 3u) << "the hidden subtree is back";
}

TEST(Control3DTree, MoveChildToFrontLeavesAnAbsentChildOutAndADoubleEntryOnceAtTheFront) {
    auto parent = MakeRecording(nullptr);
    auto a = MakeRecording(parent.get());
    auto b = MakeRecording(parent.get());
    auto stranger = MakeRecording(nullptr);
    parent->AddChild(a);
    parent->AddChild(b);
    // AddChild accepts a child that is already in the list, which gives the double entry the last
    // move has to merge.
    parent->AddChild(a);
    parent->MoveChildToFront(stranger);
    EXPECT_EQ(parent->CopyChildren(), (std::vector<std::shared_ptr<Control3D>>{a, b, a}));
    parent->MoveChildToFront(b);
    EXPECT_EQ(parent->CopyChildren(), (std::vector<std::shared_ptr<Control3D>>{b, a, a}));
    // Both entries of a are taken out and one goes in at the front, so {b, a, a} becomes {a, b}.
    parent->MoveChildToFront(a);
    EXPECT_EQ(parent->CopyChildren(), (std::vector<std::shared_ptr<Control3D>>{a, b}));
}

TEST(Control3DTree, ConvertPoseMatrixPutsTheRowMajorTranslationIntoColumnThree) {
    vr::HmdMatrix34_t pose{};
    float value = 1.0f;
    // Counting from 1 to 12 makes the cells distinct, so a swapped index cannot match by chance;
    // the translation 4, 8, 12 must end up in m[3].
    for (auto& row : pose.m)
        for (float& cell : row) cell = value++;
    const glm::mat4 m = ConvertPoseMatrix(pose);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row) EXPECT_EQ(m[column][row], pose.m[row][column]);
    // The source has no fourth row, so these values have to be supplied by the conversion.
    EXPECT_EQ(m[0][3], 0.0f);
    EXPECT_EQ(m[2][3], 0.0f);
    EXPECT_EQ(m[3][3], 1.0f);
}

TEST(Control3DTree, ALocalMatrixReadWhileAnotherThreadSetsItIsAlwaysOneThatWasSet) {
    // Picks read the local matrix without the lock while the main thread
    // places the control: a read must never mix two placements.
    auto control = MakeRecording(nullptr);
    const glm::mat4 first = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    const glm::mat4 second = glm::scale(glm::rotate(glm::mat4(1.0f), 1.0f, glm::vec3(0, 1, 0)), glm::vec3(2.0f));
    // Set before the writer starts, because an early read of the initial identity matrix would
    // count as mixed.
    control->SetLocalMatrix(first);
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        // Even steps set the second matrix and odd ones the first, so the last step, 19999, leaves
        // the first in place for the final check.
        for (int i = 0; i < 20000; ++i) control->SetLocalMatrix(i % 2 ? first : second);
        writing = false;
    });
    int reads = 0, mixed = 0;
    // Reads go on for as long as the writer runs, and reach at least 1000 even if it finishes
    // early.
    while (writing || reads < 1000) {
        const glm::mat4 seen = control->GetLocalMatrix();
        // Exact comparison is right here: the values are only stored and read back, never
        // recalculated.
        if (seen != first && seen != second) ++mixed;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    EXPECT_EQ(control->GetLocalMatrix(), first) << "the last placement set";
}

TEST(Control3DPlacement, FacingOriginStraightAheadIsATranslationOnly) {
    auto control = MakeRecording(nullptr);
    PlaceFacingOrigin(control.get(), glm::vec3(0.0f, 0.0f, -2.0f));
    // The turn belongs in the attachment matrix and the shift in the own local matrix; straight
    // ahead there is nothing to turn.
    ExpectMatrixNear(control->GetAttachmentMatrix(), glm::mat4(1.0f));
    ExpectMatrixNear(control->GetOwnLocalMatrix(), glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -2)));
}

TEST(Control3DPlacement, FacingOriginFromTheSideTurnsLocalZTowardsTheOrigin) {
    auto control = MakeRecording(nullptr);
    const glm::vec3 point(1.5f, 0.0f, -1.0f);
    PlaceFacingOrigin(control.get(), point);
    const glm::mat4 local = control->GetLocalMatrix();
    const glm::vec3 zAxis = glm::normalize(glm::vec3(local[2]));
    // The dot product of two unit vectors is 1 only when they point the same way; facing away from
    // the origin would give -1.
    EXPECT_NEAR(glm::dot(zAxis, glm::normalize(-point)), 1.0f, 1e-5f);
    const glm::vec4 forward = control->GetForward();
    EXPECT_NEAR(glm::dot(glm::vec3(forward), glm::normalize(-point)), 1.0f, 1e-5f);
    // Checked separately because a longer vector at an angle could also give a dot product of 1.
    EXPECT_NEAR(glm::length(glm::vec3(forward)), 1.0f, 1e-5f);
}

TEST(Control3DPlacement, FacingOriginWithoutADirectionKeepsTheMatricesAndMakesNoNaN) {
    for (const glm::vec3 point : {glm::vec3(0.0f), glm::vec3(2.0f, 0.0f, 0.0f), glm::vec3(-1.0f, 0.0f, 0.0f)}) {
        // Not the identity, so resetting the matrices would be noticed as well as changing them. A
        // NaN also fails the comparison, since it is never within the tolerance.
        const glm::mat4 start = glm::translate(glm::mat4(1.0f), glm::vec3(0.1f, 0.2f, 0.3f));
        auto control = MakeRecording(nullptr, -1.0f, start);
        PlaceFacingOrigin(control.get(), point);
        ExpectMatrixNear(control->GetLocalMatrix(), start);
    }
    // A null control must be accepted without effect.
    PlaceFacingOrigin(nullptr, glm::vec3(0, 0, -1));
}

TEST(Control3DDevice, SetAttachedMatrixOnADeviceAttachedControlChangesNothing) {
    auto control = Control3D::Make<RecordingControl>(nullptr, glm::mat4(1.0f), -1.0f, 7);
    const glm::mat4 before = control->GetLocalMatrix();
    control->SetAttachedMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(5, 5, 5)));
    ExpectMatrixNear(control->GetLocalMatrix(), before);
    ExpectMatrixNear(control->GetAttachmentMatrix(), glm::mat4(1.0f));
}

TEST(Control3DDevice, LosingTrackingHidesTheControlAndRegainingShowsIt) {
    const std::uint32_t device = 9;
    auto control = Control3D::Make<RecordingControl>(nullptr, glm::mat4(1.0f), -1.0f, std::int32_t(device));
    Interaction3D& registry = *Interaction3D::GetInstance();
    // The three registry calls in this test reach the control by different handler kinds, and each
    // must update visibility. Either flag being false is enough to hide it.
    registry.CallPoseHandlers(device, PoseAt(1, 2, 3, false, true));
    EXPECT_FALSE(control->IsVisible()) << "pose not valid";
    registry.CallPoseHandlers(device, PoseAt(1, 2, 3, true, true));
    EXPECT_TRUE(control->IsVisible());
    registry.CallControllerHandlers(EventOf(device), PoseAt(1, 2, 3, true, false), vr::VRControllerState001_t{});
    EXPECT_FALSE(control->IsVisible()) << "disconnected";
    registry.CallRawHandlers(EventOf(device), PoseAt(4, 5, 6, true, true));
    EXPECT_TRUE(control->IsVisible());
    EXPECT_EQ(control->GetDeviceMatrix()[3], glm::vec4(4, 5, 6, 1));
    registry.CallPoseHandlers(device + 1, PoseAt(0, 0, 0, false, false));
    EXPECT_TRUE(control->IsVisible()) << "another device's pose is not this control's";
}

TEST(Control3DDevice, AnAttachedControlsLocalMatrixIsTheOffsetAfterTheDevicePose) {
    const std::uint32_t device = 10;
    const glm::mat4 offset = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -0.1f));
    auto control = Control3D::Make<RecordingControl>(nullptr, offset, -1.0f, std::int32_t(device));
    vr::TrackedDevicePose_t pose = PoseAt(1, 0, 0, true, true);
    // Turned 90 degrees about y: the device's own -z is the tracking -x.
    pose.mDeviceToAbsoluteTracking.m[0][0] = 0.0f;
    // With these cells the device's z axis becomes tracking x, and its x axis becomes tracking -z.
    pose.mDeviceToAbsoluteTracking.m[0][2] = 1.0f;
    pose.mDeviceToAbsoluteTracking.m[2][0] = -1.0f;
    pose.mDeviceToAbsoluteTracking.m[2][2] = 0.0f;
    Interaction3D::GetInstance()->CallPoseHandlers(device, pose);
    const glm::mat4 deviceMatrix = ConvertPoseMatrix(pose.mDeviceToAbsoluteTracking);
    // The offset stands on the left, so it is added along the tracking axes: (1, 0, 0) becomes (1,
    // 0, -0.1). The reverse order would follow the turned device and give (0.9, 0, 0).
    ExpectMatrixNear(control->GetLocalMatrix(), offset * deviceMatrix);
    EXPECT_NEAR(control->GetLocalMatrix()[3].z, -0.1f, 1e-6f) << "the offset lies in tracking space";
}

TEST(Control3DDevice, ADestroyedControlsHandlersAreGoneAndNothingRunsOnIt) {
    const std::uint32_t device = 11;
    auto control = Control3D::Make<RecordingControl>(nullptr, glm::mat4(1.0f), -1.0f, std::int32_t(device));
    std::weak_ptr<RecordingControl> weak = control;
    control.reset();
    // Expiry shows that the registered handlers do not share ownership of the control.
    EXPECT_TRUE(weak.expired());
    // The call itself is the check: a handler left behind would run on the destroyed control.
    Interaction3D::GetInstance()->CallPoseHandlers(device, PoseAt(0, 0, 0, true, true));
}

TEST(Control3DPrograms, AreBuiltOnceOnTheMainThreadAcrossConstructions) {
    // Linking shader programs needs a current GL context, so the window comes before the first
    // control.
    testsupport::TestWindow();
    auto first = MakeRecording(nullptr);
    // A test that forgets the programs on purpose may have run before.
    const int built = Programs3DBuildCount();
    ASSERT_GE(built, 1);
    auto second = MakeRecording(nullptr);
    // Constructing on a second thread must not build programs, so the count has to stay the same.
    std::thread([] { MakeRecording(nullptr); }).join();
    EXPECT_EQ(Programs3DBuildCount(), built);
    for (const auto& program : {PanelProgram(), LineProgram(), DiscProgram(), TexturedQuadProgram(), ScreenQuadProgram(),
                                MultisampleQuadProgram(), MultisampleScreenQuadProgram(), FloorProgram()}) {
        // Stops the test on null before the next line dereferences the program.
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(program->IsLinked()) << program->GetLastError();
    }
}
