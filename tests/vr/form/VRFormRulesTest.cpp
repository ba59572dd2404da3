// The control form's rules that need no window: the tool names both ways,
// the index a tracking list's value names, and the clip plane carried
// across a change of its lock.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "vr/form/VRControlForm.h"
#include "vr/form/VRToolNames.h"

namespace {

// A name's place in the table is its tool number, so the loop checks both directions at once: tool
// 4 gives Clip Plane and Clip Plane gives 4. The values outside 0 to 8 include the first one past
// the end and both int32 limits.
TEST(VRToolNames, EachToolHasItsNameAndEveryOtherValueIsPointer) {
    const char* const names[] = {"Pointer",    "Confocal",  "Near Plane",  "Clip Sphere", "Clip Plane",
                                 "QUV Sphere", "Draw Tool", "Gaze Toggle", "Scan Opacity"};
    for (std::int32_t tool = 0; tool < 9; ++tool) {
        EXPECT_EQ(VRToolName(tool), names[tool]) << tool;
        EXPECT_EQ(VRToolFromName(names[tool]), tool) << names[tool];
    }
    for (const std::int32_t outside : {9, -1, 100, INT32_MIN, INT32_MAX}) EXPECT_EQ(VRToolName(outside), "Pointer");
}

// Names match exactly, with case and blanks counting. As 0 is also the fallback, a caller cannot
// tell an unknown name from a chosen Pointer.
TEST(VRToolNames, ANameInOtherLettersOrAnEmptyTextIsPointer) {
    for (const char* text : {"pointer", "", "clip plane", "CONFOCAL", " Confocal", "Confocal "})
        EXPECT_EQ(VRToolFromName(text), 0) << '"' << text << '"';
}

struct ChoiceCase {
    const char* value;
    std::uint32_t index;
};

// GoogleTest finds this by argument type and uses it to show the case by its text in the test
// listing and in failures.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << '"' << c.value << '"'; }

class TrackingChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(TrackingChoice, AnIntegerThatFitsInt32SetsTheIndexElseNone) {
    EXPECT_EQ(TrackingChoiceIndex(GetParam().value), GetParam().index) << '"' << GetParam().value << '"';
}

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// The cases sit on the edges: 2147483647 is the largest int32 and is kept, one more gives none.
// "-2" fits an int32 and so becomes 4294967294. A leading blank and text after the digits are
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Values, TrackingChoice,
    testing::Values(ChoiceCase{"3", 3}, ChoiceCase{"0", 0}, ChoiceCase{"63", 63},
                    // "None" carries -1 written unsigned: an integer, but not an int32.
                    ChoiceCase{"4294967295", kNone}, ChoiceCase{"2147483647", 2147483647u},
                    ChoiceCase{"2147483648", kNone}, ChoiceCase{"-1", kNone}, ChoiceCase{"-2", 0xFFFFFFFEu},
                    ChoiceCase{"99999999999999999999999", kNone}, ChoiceCase{"", kNone}, ChoiceCase{"None", kNone},
                    ChoiceCase{" 5", 5}, ChoiceCase{"7 (Tracker)", 7}));

// Combines translation, rotation and an even scale of 2.5, so that leaving out one of them, or
// applying them in the wrong order, changes the result.
glm::dmat4 MovedScene() {
    glm::dmat4 scene = glm::translate(glm::dmat4(1.0), glm::dvec3(120.0, -40.0, 15.0));
    scene = glm::rotate(scene, 0.7, glm::normalize(glm::dvec3(1.0, 2.0, -0.5)));
    return glm::scale(scene, glm::dvec3(2.5));
}

void ExpectNear(const glm::dvec4& actual, const glm::dvec4& expected, const char* what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " component " << i;
}

TEST(ClipPlaneRemap, LockingMovesThePlaneByTheInverseSceneAndTheNormalByItsNormalMatrix) {
    const glm::dmat4 scene = MovedScene();
    glm::dvec4 position(10.0, 20.0, 30.0, 1.0), normal(0.0, 0.6, 0.8, 0.25);
    const glm::dvec4 firstPosition = position, firstNormal = normal;
    // Position and normal are changed in place, hence the copies taken beforehand.
    RemapClipPlane(scene, true, position, normal);
    const glm::dmat4 m = glm::inverse(scene);
    ExpectNear(position, m * firstPosition, "position");
    // The normal matrix of M is the transpose of S's upper 3x3 over the
    // scale: the normal stays at right angles to the moved plane.
    const glm::dmat3 normalMatrix = glm::transpose(glm::inverse(glm::dmat3(m)));
    ExpectNear(normal, glm::dvec4(normalMatrix * glm::dvec3(firstNormal), firstNormal.w), "normal");
    EXPECT_EQ(normal.w, 0.25) << "the fourth component stays";
    EXPECT_EQ(position.w, 1.0);
}

TEST(ClipPlaneRemap, LockingThenUnlockingWithoutMovingGivesThePlaneBack) {
    const glm::dmat4 scene = MovedScene();
    glm::dvec4 position(-3.0, 7.5, 0.25, 1.0), normal(1.0, 0.0, 0.0, 1.0);
    const glm::dvec4 firstPosition = position, firstNormal = normal;
    RemapClipPlane(scene, true, position, normal);
    // Without this check a remap that did nothing would pass the round trip.
    EXPECT_GT(glm::length(position - firstPosition), 1.0) << "the lock moved the plane into camera space";
    // Under this scene locking stretches the unit normal to length 2.5, so unlocking has to bring
    // it back to 1 as well as turn it back.
    RemapClipPlane(scene, false, position, normal);
    ExpectNear(position, firstPosition, "position");
    ExpectNear(normal, firstNormal, "normal");
}

}  // namespace
