// The billboard document of a picture: what is written, how it reads back,
// what its absent attributes read as, how a picture finds it by content,
// when nothing is read or written, and that a write cut short keeps the
// placement saved before. The file is checked by an independent XML reader.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <glm/gtc/matrix_transform.hpp>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BillboardPictures.h"
#include "foundation/files/FileReplacement.h"
#include "foundation/text/String.h"
#include "support/ChildProcess.h"
#include "support/FileText.h"
#include "support/GLTestWindow.h"
#include "support/PythonTool.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/elements/Element.h"

namespace {

namespace fs = std::filesystem;
using billboardtest::HashOf;
using billboardtest::MakePicture;

// The placement the tests save: every field away from its default, with
// more decimals than the document keeps.
struct Placement {
    // The rotation multiplies onto the translation, so the fourth column holds 1.23456789,
    // -9.87654321, 0.5 and the upper 3x3 is a pure rotation about a slanted axis. That matrix is
    // not symmetric, so a transposed read or write shows up.
    glm::dmat4 orientation = glm::rotate(glm::translate(glm::dmat4(1.0), {1.23456789, -9.87654321, 0.5}),
                                         0.7123456789, glm::normalize(glm::dvec3(0.3, -1.0, 0.25)));
    // The small y keeps only three significant digits in the document: -0.000123456 is written as
    // -0.000123, an error of 0.456e-6 that still fits the tolerance of ExpectSixDecimals.
    glm::dvec3 offset{12.3456789, -0.000123456, 250.1234567};
    glm::dvec2 scale{1.2345678, 0.3333333333};
    double tilt = 17.123456789;
    double rotation = -123.987654321;
    float strength = 0.3456789f;
    float opacity = 0.7654321f;
};

// A number as the document writes it ("%f") and reads it back (single precision).
double ThroughSinglePrecisionText(double value) { return double(String(String::Format("%f", value)).ToFloat()); }

// gtest builds a new fixture object for each test, so the working directory scope starts over each
// time while the static picture counter runs on. Pictures, their hashes and the documents named by
// them all need the texture manager, hence the window in SetUp before anything else.
class BillboardDocument : public testing::Test {
protected:
    void SetUp() override { testsupport::TestWindow(); }

    // A picture of its own for each test: documents are named by content.
    String Picture() {
        // The seed is taken once, when the lambda is made, so all texels of one picture share
        // their blue value. It repeats after seven pictures (seeds 1 and 8 both give 1/7), so one
        // test can have at most seven different pictures from here.
        return MakePicture(5, 3, [seed = ++pictures](int x, int y) {
            return glm::vec4(float(x) / 5.0f, float(y) / 3.0f, float(seed % 7) / 7.0f, 1.0f);
        });
    }

    // The order matters: setting the blend only changes memory, while setting the alignment writes
    // the whole document. The other way round, the file would hold the strength and opacity from
    // before the call.
    static void Save(Element* element, const Placement& p) {
        Element::SetBillboardBlend(element, p.strength, p.opacity);
        Element::SetBillboardAlignment(element, p.orientation, p.offset, p.scale, p.tilt, p.rotation);
    }

    // Hashes the texture on each call, so call it on the test's own thread, where the context is,
    // and not inside the threads some tests start.
    fs::path DocumentFile(const String& picture) const {
        return scope.Native("Alignments/Billboard." + HashOf(picture) + ".xml");
    }

    // Static because a plain member would start at 0 again in each test.
    static inline int pictures = 0;
    testsupport::WorkingDirectoryScope scope;
};

// Writing with "%f" is off by at most half a unit in the sixth decimal; the extra 1e-9 leaves room
// for double arithmetic. The bound also rules out a detour through float: 250.1234567 would come
// back about 2e-6 away and fail.
void ExpectSixDecimals(double read, double written, const char* what) {
    EXPECT_NEAR(read, written, 0.5e-6 + 1e-9) << what;
}

}  // namespace

TEST_F(BillboardDocument, ReadsBackOrientationAndOffsetToSixDecimalsAndTheNumbersInSinglePrecision) {
    const String picture = Picture();
    Element* writer = Element::CreateCustom("Billboard writer");
    // False only says that no document was read. The element keeps the picture all the same, and
    // the Save below needs it to name the file.
    EXPECT_FALSE(Element::SetBillboardImage(writer, picture)) << "no document yet";
    const Placement p;
    Save(writer, p);
    ASSERT_TRUE(fs::exists(DocumentFile(picture)));

    // A second element that was never given the placement, so the values it reports can only have
    // come from the document.
    Element* reader = Element::CreateCustom("Billboard reader");
    ASSERT_TRUE(Element::SetBillboardImage(reader, picture));
    glm::dmat4 orientation;
    glm::dvec3 offset;
    glm::dvec2 scale;
    double tilt = 0, rotation = 0;
    reader->GetBillboardAlignment(orientation, offset, scale, tilt, rotation);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) ExpectSixDecimals(orientation[c][r], p.orientation[c][r], "orientation");
    for (int i = 0; i < 3; ++i) ExpectSixDecimals(offset[i], p.offset[i], "offset");
    for (int i = 0; i < 2; ++i) ExpectSixDecimals(scale[i], p.scale[i], "scale");
    // Compared exactly, because the expected value takes the same way through six decimals and
    // float. The plain 17.123456789 would not match, as the text already says 17.123457.
    EXPECT_EQ(tilt, ThroughSinglePrecisionText(p.tilt));
    EXPECT_EQ(rotation, ThroughSinglePrecisionText(p.rotation));
    const ElementBillboard read = reader->GetBillboard();
    EXPECT_EQ(read.strength, ThroughSinglePrecisionText(double(p.strength)));
    EXPECT_EQ(read.opacity, ThroughSinglePrecisionText(double(p.opacity)));
    EXPECT_EQ(read.image, picture);
    EXPECT_EQ(reader->GetBillboardOffset(), offset);
}

TEST_F(BillboardDocument, BlendChangesStayInMemoryUntilThePlacementIsSavedAgain) {
    const String picture = Picture();
    Element* element = Element::CreateCustom("Billboard blend");
    Element::SetBillboardImage(element, picture);
    Placement p;
    Save(element, p);
    const std::string saved = testsupport::ReadFileText(DocumentFile(picture));
    // Both numbers are exact in six decimals and in binary, so the checks at the end can compare
    // with the literals.
    Element::SetBillboardBlend(element, 0.125f, 0.25f);
    EXPECT_EQ(testsupport::ReadFileText(DocumentFile(picture)), saved);

    // Loading into another element shows what the file holds: still the opacity of the first save,
    // not the 0.25 now in memory.
    Element* other = Element::CreateCustom("Billboard blend reader");
    ASSERT_TRUE(Element::SetBillboardImage(other, picture));
    EXPECT_EQ(other->GetBillboard().opacity, ThroughSinglePrecisionText(double(p.opacity)));
    // The placement itself is unchanged; this call is made because it writes the document, and the
    // blend held in memory goes along with it.
    Element::SetBillboardAlignment(element, p.orientation, p.offset, p.scale, p.tilt, p.rotation);
    ASSERT_TRUE(other->LoadBillboard());
    EXPECT_EQ(other->GetBillboard().opacity, 0.25);
    EXPECT_EQ(other->GetBillboard().strength, 0.125);
}

// Each attribute left out of an otherwise complete document reads as its
// default (a missing scale collapses the picture, a missing opacity makes it
// transparent); the others still read as written.
TEST_F(BillboardDocument, AMissingAttributeReadsAsItsDefault) {
    // Each value differs from its default, so a wrongly dropped attribute is noticed, and each is
    // exact in single precision, so plain equality works below.
    const std::vector<std::pair<std::string, std::string>> written = {
        {"Orientation", "2.000000\\0.000000\\0.000000\\0.000000\\0.000000\\3.000000\\0.000000\\0.000000\\"
                        "0.000000\\0.000000\\4.000000\\0.000000\\5.000000\\6.000000\\7.000000\\1.000000"},
        {"Offset", "1.500000\\2.500000\\3.500000"},
        {"Scale", "4.000000\\5.000000"},
        {"Tilt", "10.000000"},
        {"Rotation", "20.000000"},
        {"Strength", "0.250000"},
        {"Opacity", "0.750000"}};
    // The matrix constructor takes its numbers column by column, the same order as the text above:
    // 5, 6, 7 are entries 12 to 14, the translation in the fourth column.
    const ElementBillboard full{.image = "",
                                .orientation = glm::dmat4(2.0, 0, 0, 0, 0, 3.0, 0, 0, 0, 0, 4.0, 0, 5.0, 6.0, 7.0, 1.0),
                                .offset = {1.5, 2.5, 3.5},
                                .scale = {4.0, 5.0},
                                .tilt = 10.0,
                                .rotation = 20.0,
                                .strength = 0.25,
                                .opacity = 0.75};
    struct Case {
        const char* attribute;
        std::function<void(ElementBillboard&)> toDefault;
    };
    // "none" matches no attribute name, so that row writes the complete document and checks that
    // it reads as the full set.
    const std::vector<Case> cases = {
        {"Orientation", [](ElementBillboard& b) { b.orientation = glm::dmat4(1.0); }},
        {"Offset", [](ElementBillboard& b) { b.offset = glm::dvec3(0.0); }},
        {"Scale", [](ElementBillboard& b) { b.scale = glm::dvec2(0.0); }},
        {"Tilt", [](ElementBillboard& b) { b.tilt = 0; }},
        {"Rotation", [](ElementBillboard& b) { b.rotation = 0; }},
        {"Strength", [](ElementBillboard& b) { b.strength = 0; }},
        {"Opacity", [](ElementBillboard& b) { b.opacity = 0; }},
        {"none", [](ElementBillboard&) {}},
    };
    const String picture = Picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        std::string document = "<Billboard Version=\"1\"";
        for (const auto& [name, value] : written)
            if (name != c.attribute) document += " " + name + "=\"" + value + "\"";
        document += "/>\n";
        scope.WriteText("Alignments/Billboard." + HashOf(picture) + ".xml", document);
        // A new element for each row, so that a value loaded for the row before cannot pass for
        // the one expected here.
        Element* element = Element::CreateCustom("Billboard missing attribute");
        ASSERT_TRUE(Element::SetBillboardImage(element, picture));
        ElementBillboard expected = full;
        c.toDefault(expected);
        const ElementBillboard read = element->GetBillboard();
        EXPECT_EQ(read.orientation, expected.orientation);
        EXPECT_EQ(read.offset, expected.offset);
        EXPECT_EQ(read.scale, expected.scale);
        EXPECT_EQ(read.tilt, expected.tilt);
        EXPECT_EQ(read.rotation, expected.rotation);
        EXPECT_EQ(read.strength, expected.strength);
        EXPECT_EQ(read.opacity, expected.opacity);
    }
}

TEST_F(BillboardDocument, AnOrientationOfAnyOtherCountThanSixteenReadsAsTheIdentity) {
    const String picture = Picture();
    // Fifteen numbers, a doubling matrix without its last entry. Filling in what is there would
    // leave 2 on the diagonal, so only a full fallback gives the identity. The offset shows that
    // the bad orientation does not stop the rest from loading.
    scope.WriteText("Alignments/Billboard." + HashOf(picture) + ".xml",
                    "<Billboard Orientation=\"2\\0\\0\\0\\0\\2\\0\\0\\0\\0\\2\\0\\0\\0\\0\" Offset=\"1\\2\\3\"/>");
    Element* element = Element::CreateCustom("Billboard fifteen numbers");
    ASSERT_TRUE(Element::SetBillboardImage(element, picture));
    EXPECT_EQ(element->GetBillboard().orientation, glm::dmat4(1.0));
    EXPECT_EQ(element->GetBillboard().offset, glm::dvec3(1.0, 2.0, 3.0));
}

TEST_F(BillboardDocument, ThePictureFindsItsDocumentUnderAnotherTextureName) {
    // The colour depends on the position alone, so both pictures have the same texels and the same
    // hash, while the texture names differ by their counter.
    const auto texel = [](int x, int y) { return glm::vec4(0.25f * float(x), 0.5f * float(y), 0.125f, 1.0f); };
    const String first = MakePicture(4, 2, texel, "original");
    const String second = MakePicture(4, 2, texel, "renamed");
    ASSERT_NE(first, second);
    Element* element = Element::CreateCustom("Billboard original");
    Element::SetBillboardImage(element, first);
    const Placement p;
    Save(element, p);

    Element* again = Element::CreateCustom("Billboard renamed");
    ASSERT_TRUE(Element::SetBillboardImage(again, second));
    EXPECT_EQ(again->GetBillboard().tilt, ThroughSinglePrecisionText(p.tilt));
    ExpectSixDecimals(again->GetBillboard().offset.z, p.offset.z, "offset");

    // Another picture does not.
    Element* stranger = Element::CreateCustom("Billboard stranger");
    EXPECT_FALSE(Element::SetBillboardImage(stranger, Picture()));
    EXPECT_EQ(stranger->GetBillboard().tilt, 0.0) << "fields unchanged";
}

// Without a picture name, a texture for it, or a context to hash it on,
// loading fails and saving writes nothing.
TEST_F(BillboardDocument, WithoutAPictureATextureOrAContextNothingIsReadOrWritten) {
    const Placement p;
    Element* bare = Element::CreateCustom("Billboard without picture");
    EXPECT_FALSE(bare->LoadBillboard());
    EXPECT_FALSE(bare->SaveBillboard());
    Save(bare, p);

    Element* unknown = Element::CreateCustom("Billboard unknown texture");
    EXPECT_FALSE(Element::SetBillboardImage(unknown, "No texture of this name"));
    EXPECT_FALSE(unknown->SaveBillboard());
    Save(unknown, p);
    // Looks for the folder rather than a file, since without a hash there is no file name to ask
    // for; a document written under any name would show.
    EXPECT_FALSE(fs::exists(scope.Native("Alignments")));

    const String picture = Picture();
    Element* pictured = Element::CreateCustom("Billboard off the context");
    // Both start as true, so the checks after the thread prove that the calls returned false.
    bool saved = true, loaded = true;
    // A GL context is current on one thread only, so the new thread has none and cannot hash the
    // texture. Joining at once keeps the two threads from touching the element together.
    std::thread([&] {
        Element::SetBillboardImage(pictured, picture);
        saved = pictured->SaveBillboard();
        loaded = pictured->LoadBillboard();
    }).join();
    EXPECT_FALSE(saved);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(fs::exists(scope.Native("Alignments")));

    // A document whose root is not "Billboard" is not read.
    scope.WriteText("Alignments/Billboard." + HashOf(picture) + ".xml", "<Alignment Tilt=\"5\"/>");
    // Back on the thread with the context, the hash can be taken, so what fails here is the
    // document: first the wrong root, then an element that is never closed. Neither Tilt of 5
    // reaches the element.
    EXPECT_FALSE(pictured->LoadBillboard());
    scope.WriteText("Alignments/Billboard." + HashOf(picture) + ".xml", "<Billboard Tilt=\"5\"");
    EXPECT_FALSE(pictured->LoadBillboard());
    EXPECT_EQ(pictured->GetBillboard().tilt, 0.0);
}

// The billboard tool places pictures from the mouse input thread, which has
// no context: the hash taken when the picture was set serves there.
TEST_F(BillboardDocument, APlacementSetOffTheContextIsSavedWithTheHashKeptWhenThePictureWasSet) {
    const String picture = Picture();
    Element* element = Element::CreateCustom("Billboard placed off the context");
    // Runs on the test's thread so that the hash is taken here, even though there is no document
    // to load yet.
    EXPECT_FALSE(Element::SetBillboardImage(element, picture));
    Placement p;
    p.tilt = 33.0;
    std::thread([&] { Save(element, p); }).join();
    const fs::path document = DocumentFile(picture);
    ASSERT_TRUE(fs::exists(document));
    EXPECT_NE(testsupport::ReadFileText(document).find("Tilt=\"33.000000\""), std::string::npos);

    // Another picture drops the kept hash: off the context nothing is saved
    // under the first picture's name any more.
    const String other = Picture();
    std::thread([&] {
        Element::SetBillboardImage(element, other);
        EXPECT_FALSE(element->SaveBillboard());
    }).join();
    EXPECT_FALSE(fs::exists(DocumentFile(other)));
}

TEST_F(BillboardDocument, AnIndependentReaderSeesSixteenNumbersColumnMajorJoinedByBackslashes) {
    const String picture = Picture();
    Element* element = Element::CreateCustom("Billboard for the reader");
    Element::SetBillboardImage(element, picture);
    const Placement p;
    Save(element, p);

    const testsupport::ToolRun run =
        testsupport::RunPythonTool("xml_outline.py", "'" + DocumentFile(picture).string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string expected = "Billboard Version=1 Orientation=";
    // The last of the sixteen, c = 3 and r = 3, has index 15 and gets no backslash after it.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) expected += String::Format("%f", p.orientation[c][r]) + (c * 4 + r < 15 ? "\\" : "");
    expected += String::Format(" Offset=%f\\%f\\%f", p.offset.x, p.offset.y, p.offset.z);
    expected += String::Format(" Scale=%f\\%f", p.scale.x, p.scale.y);
    expected += String::Format(" Tilt=%f Rotation=%f Strength=%f Opacity=%f\n", p.tilt, p.rotation,
                               double(p.strength), double(p.opacity));
    // Skips whatever the tool prints before the element. The comparison then runs to the end of
    // the output, so an extra attribute, another order or a child element fails it.
    const std::size_t outline = run.output.find("Billboard ");
    ASSERT_NE(outline, std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(outline), expected);
}

// The file-size limit cuts the write short, as a full disk or a crash
// would: the placement saved before must survive it.
TEST_F(BillboardDocument, AWriteCutShortKeepsThePlacementSavedBefore) {
    const String picture = Picture();
    Element* element = Element::CreateCustom("Billboard cut short");
    Element::SetBillboardImage(element, picture);
    Save(element, Placement());
    const fs::path file = DocumentFile(picture);
    const std::string before = testsupport::ReadFileText(file);
    // An empty text would make the comparison in the child meaningless.
    ASSERT_FALSE(before.empty());
    const fs::path folder = scope.Path();
    // The size limit and the signal setting hold for a whole process, so a child takes them and
    // the other tests keep writing freely.
    testsupport::InChildProcess([&] {
        WorkingDirectory = folder.string();
        // By default this signal ends the process at the limit. Ignored, the write fails with an
        // error instead, and the save can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        // 64 bytes is less than the orientation alone, whose sixteen numbers take at least eight
        // characters each. Only the soft limit is lowered, so it can be raised again below.
        rlimit limit{64, RLIM_INFINITY};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const bool saved = element->SaveBillboard();
        // Lifted before the checks, so that their own output is not cut off if it goes to a file.
        limit.rlim_cur = RLIM_INFINITY;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_FALSE(saved);
        EXPECT_EQ(testsupport::ReadFileText(file), before);
        // The failed save must not leave its half-written file beside the document either.
        EXPECT_FALSE(fs::exists(file.string() + ".part"));
    });
}
