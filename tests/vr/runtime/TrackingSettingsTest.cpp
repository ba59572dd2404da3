// Tracking settings files: which texts are accepted, what they give, and
// that every refused file resets the offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "vr/runtime/TrackingSettings.h"
#include "VRTestRuntime.h"

namespace {

// The accepted text from which nearly all cases are made, mostly by changing one thing, so that a
// refusal can be traced to that change. The angles are zero and the offsets are not, so the view
// it gives differs from the identity.
const std::string kGood = "x=0.5\ny=1\nz=-2\nrx=0\nry=0\nrz=0\nfov=1.0\nnear=0.1\nfar=100\n";

// Changes the first occurrence and no other, in its own copy of the text. A `from` that isn't
// there is reported as a failure, and std::string::replace then throws, so a case can't quietly
// run on unchanged text.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

}  // namespace

struct SettingsCase {
    const char* name;
    // A std::string and not a C string, because one case starts with a NUL byte and has to be
    // built with an explicit length.
    std::string text;
    bool accepted;
};

// Test names show the case's name, not its bytes.
void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

class TrackingSettingsText : public testing::TestWithParam<SettingsCase> {};

TEST_P(TrackingSettingsText, IsAcceptedOnlyWithTheNineKeysAndSoundValues) {
    // Sevens on the diagonal are neither the identity nor a matrix these texts would give, so a
    // parser that reset or half filled its outputs before refusing would be noticed.
    glm::dmat4 projection(7.0), view(7.0);
    EXPECT_EQ(ParseTrackingSettings(GetParam().text, 2.0, projection, view), GetParam().accepted);
    if (!GetParam().accepted) {
        EXPECT_EQ(projection, glm::dmat4(7.0)) << "a refused text leaves the outputs alone";
        EXPECT_EQ(view, glm::dmat4(7.0));
    }
}

// The pairs show where the limits lie. A repeated key makes ten lines but still nine different
// keys and passes, while a tenth key does not. "nearer" keeps the count at nine, yet near is
// missing. 1e300 fits a double but not a float, 3.2 is just over pi, and near = 200 lies beyond
// far = 100. Each name becomes part of a test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, TrackingSettingsText,
    testing::Values(SettingsCase{"NineKeys", kGood, true},
                    SettingsCase{"CrLfLineEnds", Replace(Replace(kGood, "z=-2\n", "z=-2\r\n"), "far=100\n", "far=100\r\n"), true},
                    SettingsCase{"BlankAfterEquals", Replace(kGood, "x=0.5", "x= 0.5"), true},
                    SettingsCase{"RepeatedKeyTakesTheLater", kGood + "x=3\n", true},
                    SettingsCase{"TenKeys", kGood + "w=1\n", false},
                    SettingsCase{"BlankBeforeEquals", Replace(kGood, "x=0.5", "x =1"), false},
                    SettingsCase{"TwoEqualsSigns", Replace(kGood, "x=0.5", "x=1=2"), false},
                    SettingsCase{"MissingKey", Replace(kGood, "near=0.1\n", ""), false},
                    SettingsCase{"EightKeysAndAStranger", Replace(kGood, "near=0.1", "nearer=0.1"), false},
                    SettingsCase{"FovNotANumber", Replace(kGood, "fov=1.0", "fov=nan"), false},
                    SettingsCase{"Infinite", Replace(kGood, "y=1", "y=inf"), false},
                    SettingsCase{"AngleBeyondSinglePrecision", Replace(kGood, "rz=0", "rz=1e300"), false},
                    SettingsCase{"FovStraightAngle", Replace(kGood, "fov=1.0", "fov=3.2"), false},
                    SettingsCase{"FovZero", Replace(kGood, "fov=1.0", "fov=0"), false},
                    SettingsCase{"NearBeyondFar", Replace(kGood, "near=0.1", "near=200"), false},
                    SettingsCase{"NearZero", Replace(kGood, "near=0.1", "near=0"), false},
                    SettingsCase{"Words", Replace(kGood, "x=0.5", "x=half"), false},
                    SettingsCase{"Empty", "", false},
                    SettingsCase{"Binary", std::string("\0\x01\xff=\x80\n", 6), false}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

TEST(TrackingSettings, ValuesGiveTranslationRotationAndProjection) {
    glm::dmat4 projection(1.0), view(1.0);
    // The angles are in degrees, unlike fov, and the 2.0 passed in is the aspect ratio.
    ASSERT_TRUE(ParseTrackingSettings(Replace(Replace(kGood, "x=0.5", "x= 0.5"), "rx=0", "rx=90"), 2.0, projection, view));
    EXPECT_DOUBLE_EQ(view[3][0], 0.5);
    EXPECT_DOUBLE_EQ(view[3][2], -2);
    // A quarter turn about x: y goes to z.
    EXPECT_NEAR(view[1][2], 1, 1e-6);
    EXPECT_NEAR(view[1][1], 0, 1e-6);
    // fov 1.0 is one radian, not one degree.
    EXPECT_NEAR(projection[1][1], 1 / std::tan(0.5), 1e-9);
    // The horizontal scale is the vertical one divided by the aspect: 1 / tan(0.5) is about 1.830,
    // and half of it 0.915.
    EXPECT_NEAR(projection[0][0], 1 / std::tan(0.5) / 2, 1e-9);
    // This entry makes w equal to -z, the mark of a perspective projection that looks along -z.
    EXPECT_EQ(projection[2][3], -1.0);

    ASSERT_TRUE(ParseTrackingSettings(kGood + "x=3\n", 2.0, projection, view));
    EXPECT_DOUBLE_EQ(view[3][0], 3);
}

TEST(TrackingSettings, TheRotationIsTheSinglePrecisionEulerQuaternion) {
    glm::dmat4 projection(1.0), view(1.0);
    // Three different angles, none of them zero, so that swapped axes or another order of turns
    // would change the matrix.
    ASSERT_TRUE(ParseTrackingSettings("x=0\ny=0\nz=0\nrx=10\nry=20\nrz=30\nfov=1\nnear=1\nfar=2\n", 1.0, projection, view));
    // Built in float on purpose: the expected matrix carries single-precision rounding, which the
    // tolerance of 1e-6 allows for.
    const glm::quat q(glm::vec3(glm::radians(10.0f), glm::radians(20.0f), glm::radians(30.0f)));
    const glm::mat4 expected = glm::mat4_cast(q);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) EXPECT_NEAR(view[column][row], expected[column][row], 1e-6);
}

using TrackingSettingsFiles = VRRuntimeFixture;

TEST_F(TrackingSettingsFiles, EveryUnusableFileResetsTheOffsets) {
    SteamVRWrapper& vr = SetUpWrapper();
    const std::filesystem::path folder = std::filesystem::absolute("tracking-settings");
    // Clears what an earlier run may have left, since a failed ASSERT returns before the removal
    // at the end.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "a-directory");
    // Binary mode keeps line ends and odd bytes exactly as given. The stream is a temporary,
    // closed at the end of its statement, so the file is complete before its path is returned.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return (folder / name).string();
    };
    const std::string good = write("good.txt", Replace(kGood, "rx=0", "rx=90"));
    std::string junk(10 * 1024 * 1024, 'j');
    // Breaks the ten megabytes into lines of 96 letters, about 108,000 of them and none with an
    // equals sign, so the file is large in lines as well as in bytes.
    for (std::size_t i = 0; i < junk.size(); i += 97) junk[i] = '\n';
    struct Refused {
        const char* name;
        std::string path;
    };
    for (const Refused& file :
         {Refused{"missing", (folder / "missing.txt").string()}, Refused{"empty", write("empty.txt", "")},
          Refused{"directory", (folder / "a-directory").string()}, Refused{"junk", write("junk.txt", junk)},
          Refused{"binary", write("binary.txt", std::string("\x89PNG\r\n\x1a\n\0\0", 10))},
          Refused{"nan", write("nan.txt", Replace(kGood, "y=1", "y=nan"))},
          Refused{"inf", write("inf.txt", Replace(kGood, "y=1", "y=inf"))},
          Refused{"ten keys", write("ten.txt", kGood + "w=2\n")}, Refused{"no path", ""}}) {
        // The good file is loaded anew before every refused one. Without it the offsets would
        // still be the identity from the last reset, and a load that did nothing would pass.
        vr.LoadCameraSettings(good);
        vr.LoadTrackerSettings(good);
        ASSERT_NE(vr.CameraOffset, glm::dmat4(1.0)) << file.name;
        ASSERT_NE(vr.TrackerOffset, glm::dmat4(1.0)) << file.name;
        vr.LoadCameraSettings(file.path);
        vr.LoadTrackerSettings(file.path);
        EXPECT_EQ(vr.CameraOffset, glm::dmat4(1.0)) << file.name;
        // The camera's projection isn't reset to the identity like the offsets: it falls back to
        // that of eye 0.
        EXPECT_EQ(vr.CameraProjection, vr.EyeProjection[0]) << file.name;
        EXPECT_EQ(vr.TrackerOffset, glm::dmat4(1.0)) << file.name;
    }
    // Comes after all the refusals, so it also shows that a reset doesn't keep a later good file
    // from being used.
    vr.LoadCameraSettings(write("crlf.txt", Replace(kGood, "\n", "\r\n")));
    EXPECT_NE(vr.CameraProjection, vr.EyeProjection[0]) << "a good file with CRLF line ends is used";
    // The camera projection's aspect is the window's.
    EXPECT_NEAR(vr.CameraProjection[1][1] / vr.CameraProjection[0][0], 1281.0 / 721.0, 1e-9);
    std::filesystem::remove_all(folder);
}
