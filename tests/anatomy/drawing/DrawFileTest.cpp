// Drawing files: what Save writes (read by an independent reader), what Load
// reads back, the legacy "Slices" documents and binary streams, damaged and
// hostile files, and saves that fail.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "anatomy/drawing/DrawMode.h"
#include "foundation/logging/Log.h"
#include "support/AllocationCap.h"
#include "support/ChildProcess.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/PythonTool.h"
#include "support/WorkingDirectoryScope.h"
#include "foundation/files/FileReplacement.h"

namespace fs = std::filesystem;

namespace {

// The body area's slice grid in the tests: 512 x 512 pixels of 1.0, slices 2.0 thick.
void LoadOnGrid(DrawMode& drawing, const String& path) { drawing.Load(path, 512, 512, 1.0, 1.0, 2.0); }

// Strokes without points are kept as empty inner vectors, so a stroke that was opened but never
// filled still counts when results are compared.
std::vector<std::vector<glm::vec3>> Positions(const DrawMode& drawing) {
    std::vector<std::vector<glm::vec3>> strokes;
    for (const DrawMode::Stroke& stroke : drawing.GetStrokes()) {
        strokes.emplace_back();
        for (const DrawMode::Point& p : stroke) strokes.back().push_back(p.position);
    }
    return strokes;
}

// "(x y z)" with six decimals.
std::string P(float x, float y, float z) {
    // Both the expected and the read values go through std::to_string, so they are compared as
    // text after rounding to six decimals, and smaller differences pass.
    std::string text(1, '(');
    text.append(std::to_string(x)).append(1, ' ').append(std::to_string(y)).append(1, ' ');
    return text.append(std::to_string(z)).append(1, ')');
}

// "[" + P(...) of each point + "]" per stroke.
std::string Describe(const std::vector<std::vector<glm::vec3>>& strokes) {
    // An empty stroke comes out as "[]", while a drawing with no strokes at all gives the empty
    // string. The expectations rely on telling these two apart.
    std::string text;
    for (const auto& stroke : strokes) {
        text += '[';
        for (const glm::vec3& p : stroke) text += P(p.x, p.y, p.z);
        text += ']';
    }
    return text;
}

// Copies the value's bytes in the machine's own order and width. Callers must therefore pass the
// exact type the stream holds, which is why the numbers below are wrapped in std::int32_t.
template <typename T>
void Append(std::string& bytes, const T& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// One record of the legacy binary stream: colour as four doubles, x and y as floats.
void AppendRecord(std::string& bytes, float x, float y, const std::array<double, 4>& rgba = {1.0, 0.5, 0.0, 1.0}) {
    // Four doubles and two floats give 4 * 8 + 2 * 4 = 40 bytes with nothing between them. Writing
    // the fields one by one keeps struct padding out of the record.
    for (double c : rgba) Append(bytes, c);
    Append(bytes, x);
    Append(bytes, y);
}

// Fixture that names one file in two ways: SystemPath for the drawing code, with backslashes, and
// Native for the standard library and the Python tool. A test can so write through one side and
// check through the other.
class DrawFile : public testing::Test {
protected:
    // A path in the system's form below the working directory.
    static String SystemPath(const std::string& relative) { return WorkingDirectory + "\\" + relative; }
    std::string Native(const std::string& relative) const { return folder_.Native(relative).string(); }
    void WriteBytes(const std::string& relative, const std::string& bytes) const {
        std::ofstream(Native(relative), std::ios::binary | std::ios::trunc) << bytes;
    }

    // Googletest builds a new fixture for each test, so each one gets its own scope, which lasts
    // until that test ends.
    testsupport::WorkingDirectoryScope folder_;
};

// Two strokes: an orange half-transparent one of two points and a blue one of one.
DrawMode TwoStrokes() {
    // The last stroke is left open on purpose: there is no EndStroke after the blue point, so
    // GetStrokes gives two strokes and no empty third. The alpha of 128 shows what happens to
    // transparency, and -0.25 covers a negative coordinate.
    DrawMode drawing;
    drawing.AddPoint({1.5f, 2.0f, 3.0f}, Color(255, 128, 0, 128), 2.5f);
    drawing.AddPoint({2.5f, 2.0f, 3.0f}, Color(255, 128, 0, 128), 2.5f);
    drawing.EndStroke();
    drawing.AddPoint({10.0f, 0.0f, -0.25f}, Color(0, 0, 255, 255), 1.0f);
    return drawing;
}

}  // namespace

// The Python tool unpacks the file and prints its structure, so a mistake shared by Save and Load
// cannot hide here. The time stamps taken before and after the save bracket the Created attribute;
// their fixed-width digits let them be compared as text.
TEST_F(DrawFile, SavedFileIsCompressedSegmentsTextBehindItsLength) {
    const String before = LogFileTimeStamp();
    ASSERT_TRUE(TwoStrokes().Save(SystemPath("first.draw")));
    const String after = LogFileTimeStamp();
    const testsupport::ToolRun run = testsupport::RunPythonTool("draw_file.py", "read '" + Native("first.draw") + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // Nine lines are the six elements listed below plus three closing tags, two for the pieces and
    // one for Segments. Colour FF800080 is red 255, green 128, blue 0, alpha 128. Four backslashes
    // in the literal match a single one in the output. The groups capture the length, the inflated
    // size and the creation time.
    const std::regex shape(
        "length ([0-9]+)\ninflated ([0-9]+)\nends nul nul\ndeclaration no\nlines 9\n"
        // Printed indented: one element per line.
        "Segments Created=([0-9]{8} [0-9]{6}) Count=2\n"
        "  Piece Count=2\n"
        "    Point Index=0 Location=1\\.500000\\\\2\\.000000\\\\3\\.000000 Color=FF800080 PointSize=2\\.500000\n"
        "    Point Index=1 Location=2\\.500000\\\\2\\.000000\\\\3\\.000000 Color=FF800080 PointSize=2\\.500000\n"
        "  Piece Count=1\n"
        "    Point Index=0 Location=10\\.000000\\\\0\\.000000\\\\-0\\.250000 Color=0000FFFF PointSize=1\\.000000\n");
    std::smatch match;
    // The whole output has to match, so an extra element or attribute fails as well. The check is
    // fatal because the groups are read right after it.
    ASSERT_TRUE(std::regex_match(run.output, match, shape)) << run.output;
    // The length counts the text's terminating zero; one more zero follows.
    EXPECT_EQ(std::stoi(match[2].str()), std::stoi(match[1].str()) + 1);
    // Local time when it was written.
    EXPECT_GE(match[3].str(), before);
    EXPECT_LE(match[3].str(), after);
}

// Alpha is stored in the file but not taken back: the orange points are saved with 128 and load
// with 1.0.
TEST_F(DrawFile, LoadReadsSavedStrokesBackWithOpaqueColours) {
    const DrawMode saved = TwoStrokes();
    ASSERT_TRUE(saved.Save(SystemPath("round.draw")));
    DrawMode loaded;
    LoadOnGrid(loaded, SystemPath("round.draw"));
    // Each piece ends its stroke on reading.
    EXPECT_EQ(Describe(Positions(loaded)), Describe(Positions(saved)) + "[]");
    const std::vector<DrawMode::Stroke> strokes = loaded.GetStrokes();
    // Two saved strokes plus the empty one opened after the last piece. The count is checked
    // fatally because the strokes are indexed below.
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ(strokes[0][0].color, glm::dvec4(1.0, 128 / 255.0, 0.0, 1.0));
    EXPECT_EQ(strokes[0][1].size, 2.5f);
    EXPECT_EQ(strokes[1][0].color, glm::dvec4(0.0, 0.0, 1.0, 1.0));
    EXPECT_EQ(strokes[1][0].size, 1.0f);

    // Loading appends to what is there.
    LoadOnGrid(loaded, SystemPath("round.draw"));
    // The first load leaves three strokes, the last of them empty. The second load's first piece
    // fills that one, its second piece adds a stroke, and the end of that piece opens another
    // empty one: 3 + 2 = 5.
    EXPECT_EQ(loaded.GetStrokes().size(), 5u);
}

// One document and the strokes it must give. The name becomes part of the test's name, so it has
// to be unique and consist of letters, digits or underscores.
struct DocumentCase {
    std::string name;
    std::string xml;
    std::string strokes;  // Describe() of what Load gives
};

// Googletest finds this overload through the type's namespace and prints the short name for a
// parameter instead of the object's raw bytes.
void PrintTo(const DocumentCase& c, std::ostream* out) { *out << c.name; }

class DrawDocumentRead : public DrawFile, public testing::WithParamInterface<DocumentCase> {};

// Each case is read twice: compressed by the independent writer, and as plain XML.
TEST_P(DrawDocumentRead, CompressedAndPlainDocumentsGiveTheStrokes) {
    const DocumentCase& c = GetParam();
    const testsupport::ToolRun run =
        testsupport::RunPythonTool("draw_file.py", "write '" + Native("packed.draw") + "'", c.xml);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    WriteBytes("plain.draw", c.xml);
    // A new drawing for each file, since Load appends to the strokes already there.
    for (const char* file : {"packed.draw", "plain.draw"}) {
        DrawMode drawing;
        LoadOnGrid(drawing, SystemPath(file));
        EXPECT_EQ(Describe(Positions(drawing)), c.strokes) << file;
    }
}

// In Slices documents a fraction is multiplied by the 512 pixel grid and z is the slice number
// times 2.0: 0.5 gives 256 and slice 10 gives 20. Pixels such as 256 stay as they are, but z
// becomes 20 / 512 = 0.0390625. A final "[]" shows that the last piece was read to its end; where
// it is missing, the read stopped inside a piece. A gap of 12 is filled at 4, 8 and 12 before the
// point itself is added, so 12 appears twice.
INSTANTIATE_TEST_SUITE_P(
    Documents, DrawDocumentRead,
    testing::Values(
        DocumentCase{"CountDoesNotLimitThePieces",
                     "<Segments Count=\"1\"><Piece Count=\"1\"><Point Location=\"1\\2\\3\" Color=\"FF0000\" "
                     "PointSize=\"2\"/></Piece><Piece Count=\"1\"><Point Location=\"4\\5\\6\" Color=\"FF0000\" "
                     "PointSize=\"2\"/></Piece></Segments>",
                     "[" + P(1, 2, 3) + "][" + P(4, 5, 6) + "][]"},
        DocumentCase{"NoSegmentsCountReadsNothing",
                     "<Segments><Piece Count=\"1\"><Point Location=\"1\\2\\3\" PointSize=\"2\"/></Piece></Segments>",
                     ""},
        DocumentCase{"PieceWithoutCountGivesNoPoints",
                     "<Segments Count=\"2\"><Piece><Point Location=\"1\\2\\3\" PointSize=\"2\"/></Piece>"
                     "<Piece Count=\"1\"><Point Location=\"7\\8\\9\" PointSize=\"2\"/></Piece></Segments>",
                     "[" + P(7, 8, 9) + "][]"},
        DocumentCase{"SizeThatIsNoNumberSkipsOnlyThatPoint",
                     "<Segments Count=\"1\"><Piece Count=\"3\"><Point Location=\"1\\0\\0\" PointSize=\"2\"/>"
                     "<Point Location=\"2\\0\\0\" PointSize=\"wide\"/><Point Location=\"3\\0\\0\" PointSize=\"2\"/>"
                     "</Piece></Segments>",
                     "[" + P(1, 0, 0) + P(3, 0, 0) + "][]"},
        DocumentCase{"SiblingsAreReadWhateverTheirName",
                     "<Segments Count=\"1\"><Piece Count=\"1\"><Point Location=\"1\\0\\0\" PointSize=\"2\"/>"
                     "<Dot Location=\"2\\0\\0\" PointSize=\"2\"/></Piece><Other Count=\"1\">"
                     "<Point Location=\"5\\0\\0\" PointSize=\"2\"/></Other></Segments>",
                     "[" + P(1, 0, 0) + P(2, 0, 0) + "][" + P(5, 0, 0) + "][]"},
        DocumentCase{"UnreadableOrMissingCoordinatesAreZero",
                     "<Segments Count=\"1\"><Piece Count=\"1\"><Point Location=\"x\\2\" PointSize=\"2\"/>"
                     "</Piece></Segments>",
                     "[" + P(0, 2, 0) + "][]"},
        DocumentCase{"LongGapsAreFilledOnReading",
                     "<Segments Count=\"1\"><Piece Count=\"2\"><Point Location=\"0\\0\\0\" PointSize=\"2\"/>"
                     "<Point Location=\"12\\0\\0\" PointSize=\"2\"/></Piece></Segments>",
                     "[" + P(0, 0, 0) + P(4, 0, 0) + P(8, 0, 0) + P(12, 0, 0) + P(12, 0, 0) + "][]"},
        DocumentCase{"SlicesPixelsBeyondThreeAreScaledWithTheSliceNumber",
                     "<Slices><Slice SliceNumber=\"10\"><Objects Count=\"1\"><Piece Count=\"1\">"
                     "<Point Location=\"256\\128\" PointSize=\"2\"/></Piece></Objects></Slice></Slices>",
                     "[" + P(256, 128, 0.0390625f) + "][]"},
        DocumentCase{"SlicesFractionsAreScaledByTheGrid",
                     "<Slices><Slice SliceNumber=\"10\"><Objects Count=\"1\"><Piece Count=\"1\">"
                     "<Point Location=\"0.5\\0.25\" PointSize=\"2\"/></Piece></Objects></Slice></Slices>",
                     "[" + P(256, 128, 20) + "][]"},
        DocumentCase{"SlicesSizeThatIsNoNumberEndsTheWholeRead",
                     "<Slices><Slice SliceNumber=\"1\"><Objects Count=\"1\"><Piece Count=\"2\">"
                     "<Point Location=\"0.5\\0.5\" PointSize=\"2\"/><Point Location=\"0.25\\0.5\" PointSize=\"\"/>"
                     "</Piece></Objects></Slice><Slice SliceNumber=\"2\"><Objects Count=\"1\"><Piece Count=\"1\">"
                     "<Point Location=\"0.5\\0.5\" PointSize=\"2\"/></Piece></Objects></Slice></Slices>",
                     "[" + P(256, 256, 2) + "]"},
        DocumentCase{"SlicesWithoutObjectsCountAreSkipped",
                     "<Slices><Slice SliceNumber=\"1\"><Objects><Piece Count=\"1\">"
                     "<Point Location=\"0.5\\0.5\" PointSize=\"2\"/></Piece></Objects></Slice>"
                     "<Slice SliceNumber=\"3\"><Objects Count=\"1\"><Piece Count=\"1\">"
                     "<Point Location=\"0.5\\0.5\" PointSize=\"2\"/></Piece></Objects></Slice></Slices>",
                     "[" + P(256, 256, 6) + "][]"}),
    [](const testing::TestParamInfo<DocumentCase>& info) { return info.param.name; });

TEST_F(DrawFile, DocumentColourTakesRedGreenBlueAndIsOpaque) {
    // The last two digits, 10, would be an alpha of 16 / 255. The first point must ignore them and
    // come out with 1.0.
    WriteBytes("colour.draw",
               "<Segments Count=\"1\"><Piece Count=\"2\"><Point Location=\"0\\0\\0\" Color=\"3366CC10\" "
               "PointSize=\"2\"/><Point Location=\"1\\0\\0\" Color=\"\" PointSize=\"2\"/></Piece></Segments>");
    DrawMode drawing;
    LoadOnGrid(drawing, SystemPath("colour.draw"));
    const std::vector<DrawMode::Stroke> strokes = drawing.GetStrokes();
    // The piece's own stroke and the empty one after it.
    ASSERT_EQ(strokes.size(), 2u);
    ASSERT_EQ(strokes[0].size(), 2u);
    EXPECT_EQ(strokes[0][0].color, glm::dvec4(0x33 / 255.0, 0x66 / 255.0, 0xCC / 255.0, 1.0));
    // Too short for a colour: transparent black, as colours from text are.
    EXPECT_EQ(strokes[0][1].color, glm::dvec4(0.0));
}

// The end marker is a record like the others and is included in the slice's count, so two points
// and one marker need a count of 3.
TEST_F(DrawFile, BinaryRecordsOfMinusOneEndTheStroke) {
    std::string bytes;
    Append(bytes, std::int32_t(4));
    Append(bytes, std::int32_t(3));
    AppendRecord(bytes, 0.5f, 0.5f);
    AppendRecord(bytes, -1.0f, -1.0f);
    AppendRecord(bytes, 0.25f, 0.25f, {0.0, 0.0, 1.0, 0.5});
    WriteBytes("legacy.draw", bytes);
    DrawMode drawing;
    LoadOnGrid(drawing, SystemPath("legacy.draw"));
    // 0.5 * 512 = 256, 0.25 * 512 = 128, and z is slice 4 * 2.0 = 8. No "[]" follows, because in a
    // binary stream the end of the data does not end the stroke.
    EXPECT_EQ(Describe(Positions(drawing)), "[" + P(256, 256, 8) + "][" + P(128, 128, 8) + "]");
    const std::vector<DrawMode::Stroke> strokes = drawing.GetStrokes();
    ASSERT_EQ(strokes.size(), 2u);
    // 0.5 * 255 = 127.5 is cut to 127, not rounded to 128.
    EXPECT_EQ(strokes[0][0].color, glm::dvec4(1.0, 127 / 255.0, 0.0, 1.0));
    // The records hold no point size, so the reader supplies 3.0.
    EXPECT_EQ(strokes[0][0].size, 3.0f);
    // Unlike in documents, the alpha of a binary record is kept.
    EXPECT_EQ(strokes[1][0].color, glm::dvec4(0.0, 0.0, 1.0, 127 / 255.0));
}

TEST_F(DrawFile, BinaryStreamReadsSliceAfterSlice) {
    std::string bytes;
    Append(bytes, std::int32_t(1));
    Append(bytes, std::int32_t(1));
    AppendRecord(bytes, 0.5f, 0.5f);
    Append(bytes, std::int32_t(2));
    Append(bytes, std::int32_t(2));
    AppendRecord(bytes, 0.5f, 0.5f);
    // 0.5078125 is 65 / 128, which a float holds exactly, so times 512 it gives exactly 260.
    AppendRecord(bytes, 0.5f, 0.5078125f);
    WriteBytes("slices.draw", bytes);
    DrawMode drawing;
    LoadOnGrid(drawing, SystemPath("slices.draw"));
    // One stroke throughout: only a (-1, -1) record ends one. The steps are
    // too short to be filled.
    EXPECT_EQ(Describe(Positions(drawing)), "[" + P(256, 256, 2) + P(256, 256, 4) + P(256, 260, 4) + "]");
}

// A count far beyond the records present: read until the stream ends,
// with nothing set aside for the count. 2^31 is negative as the signed
// count: no record is read for it, and the records' bytes are read on as
// further slices (nonsense, but bounded by the bytes present).
TEST_F(DrawFile, BinaryCountBeyondTheRecordsAllocatesNothingLarge) {
    // As signed numbers these are the lowest negative count and the highest positive one. At 40
    // bytes a record the positive one would claim about 86 GB.
    for (const std::uint32_t count : {0x80000000u, 0x7FFFFFFFu}) {
        std::string bytes;
        Append(bytes, std::int32_t(1));
        Append(bytes, count);
        AppendRecord(bytes, 0.5f, 0.5f);
        AppendRecord(bytes, 0.5f, 0.5078125f);
        WriteBytes("count.draw", bytes);
        const String path = SystemPath("count.draw");
        // The child process keeps the allocation cap, and a crash while reading, away from the
        // other tests.
        testsupport::InChildProcess([&] {
            const testsupport::AllocationCap cap(std::size_t(16) << 20);
            // Without this check a cap that was never in force would also report that it was not
            // exceeded, and the test would pass without proving anything.
            ASSERT_TRUE(cap.Installed());
            DrawMode drawing;
            LoadOnGrid(drawing, path);
            EXPECT_FALSE(cap.Exceeded());
            // Only the positive count has a fixed result: both records are read as points of slice
            // 1, so z is 2. For the negative count only the memory limit is checked.
            if (count == 0x7FFFFFFFu) {
                EXPECT_EQ(Describe(Positions(drawing)), "[" + P(256, 256, 2) + P(256, 260, 2) + "]");
            }
        });
    }
}

TEST_F(DrawFile, DamagedCompressedBlockFallsBackWithoutACrash) {
    ASSERT_TRUE(TwoStrokes().Save(SystemPath("damaged.draw")));
    std::string bytes = testsupport::ReadFileText(Native("damaged.draw"));
    // Makes sure there is a block to damage, and keeps the unsigned size() - 4 below from wrapping
    // around.
    ASSERT_GT(bytes.size(), 40u);
    // Changes every third byte from offset 10 on and leaves the length in the first four bytes as
    // it was, so the read fails on the block and not on its length. With 41 bytes, offsets 10 to
    // 34 are hit, nine bytes in all.
    for (std::size_t i = 10; i < bytes.size() - 4; i += 3) bytes[i] = char(bytes[i] ^ 0x5A);
    WriteBytes("damaged.draw", bytes);

    tinyxml2::XMLDocument document;
    EXPECT_FALSE(ReadDrawDocument(SystemPath("damaged.draw"), document));
    // Read as a binary stream instead: nonsense at worst, but every colour
    // is a colour.
    DrawMode drawing;
    LoadOnGrid(drawing, SystemPath("damaged.draw"));
    for (const DrawMode::Stroke& stroke : drawing.GetStrokes())
        for (const DrawMode::Point& p : stroke)
            for (int i = 0; i < 4; ++i) {
                // Arbitrary bytes can also form a double that is not a number. Such a value fails
                // both comparisons, so these two lines rule it out too.
                EXPECT_GE(p.color[i], 0.0);
                EXPECT_LE(p.color[i], 1.0);
            }
}

TEST_F(DrawFile, LengthBeyondAHundredTimesTheFileIsNotInflated) {
    // A valid compressed document whose length field claims too much is
    // read neither compressed nor as XML: the binary reader gets it.
    ASSERT_TRUE(TwoStrokes().Save(SystemPath("claim.draw")));
    std::string bytes = testsupport::ReadFileText(Native("claim.draw"));
    // The limit itself is already refused: a file of 300 bytes may claim 29999 but not 30000.
    const std::int32_t claim = std::int32_t(bytes.size() * 100);
    std::memcpy(bytes.data(), &claim, 4);
    WriteBytes("claim.draw", bytes);
    tinyxml2::XMLDocument document;
    EXPECT_FALSE(ReadDrawDocument(SystemPath("claim.draw"), document));
    // Only the four length bytes differ between the two reads, so the refusal above can come from
    // nothing else. This length is still far more than the text needs, and the document reads all
    // the same.
    const std::int32_t justBelow = claim - 1;
    std::memcpy(bytes.data(), &justBelow, 4);
    WriteBytes("claim.draw", bytes);
    EXPECT_TRUE(ReadDrawDocument(SystemPath("claim.draw"), document));
}

TEST_F(DrawFile, EmptyFileIsLoggedAndIgnored) {
    WriteBytes("empty.draw", "");
    // Has to exist before the read so that the message is captured.
    testsupport::LogCapture log;
    tinyxml2::XMLDocument document;
    EXPECT_FALSE(ReadDrawDocument(SystemPath("empty.draw"), document));
    EXPECT_TRUE(log.HasMessage("File size was 0")) << testing::PrintToString(log.Messages());
    // One drawing takes an empty file, a missing file and an empty path in turn. None of them may
    // add a stroke, not even an empty one.
    DrawMode drawing;
    LoadOnGrid(drawing, SystemPath("empty.draw"));
    LoadOnGrid(drawing, SystemPath("missing.draw"));
    LoadOnGrid(drawing, "");
    EXPECT_TRUE(drawing.GetStrokes().empty());
}

TEST_F(DrawFile, FailedSaveInAReadOnlyFolderKeepsTheOldFile) {
    fs::create_directories(Native("locked"));
    WriteBytes("locked/old.draw", "the drawing that was there");
    // Write permission is taken from the folder, not from the file, so what is refused is creating
    // or replacing entries in the folder.
    fs::permissions(Native("locked"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const String path = SystemPath("locked\\old.draw");
    const uid_t user = geteuid();
    // The superuser writes anywhere: save as nobody.
    if (user == 0) {
        // Only the effective user changes, so the process can become the superuser again
        // afterwards.
        ASSERT_EQ(seteuid(65534), 0);
    }
    // The result is kept and checked later, so that the user is restored before any expectation
    // runs.
    const bool saved = TwoStrokes().Save(path);
    if (user == 0) {
        ASSERT_EQ(seteuid(0), 0);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(testsupport::ReadFileText(Native("locked/old.draw")), "the drawing that was there");
    EXPECT_FALSE(fs::exists(Native("locked/old.draw.part")));
}

// Seen from the log (which a save as another user could not write).
TEST_F(DrawFile, FailedSaveIsLoggedAndReturnsFalse) {
    const String path = SystemPath("absent\\new.draw");
    testsupport::LogCapture log;
    // Save must not create the missing folder. Two messages are expected, one naming the temporary
    // file that could not be written and one naming the drawing itself.
    EXPECT_FALSE(TwoStrokes().Save(path));
    EXPECT_FALSE(fs::exists(Native("absent")));
    EXPECT_TRUE(log.HasMessage("Cannot write " + TemporaryPathFor(path))) << testing::PrintToString(log.Messages());
    EXPECT_TRUE(log.HasMessage("Drawing not saved: " + path)) << testing::PrintToString(log.Messages());
}

// The file-size limit makes the write fail part way, as a full disk would:
// the drawing that was there must survive.
TEST_F(DrawFile, WriteFailingPartWayKeepsTheOldFile) {
    WriteBytes("old.draw", "the drawing that was there");
    // The varied coordinates keep the compressed text large. To stay within the 4096 bytes allowed
    // below, 20000 points would have to shrink to less than two bits each.
    DrawMode large;
    for (int i = 0; i < 20000; ++i)
        large.AddPoint({float(i % 97) * 1.37f, float(i % 89) * 2.11f, float(i)}, Color(), 3.0f);
    const String path = SystemPath("old.draw");
    const std::string native = Native("old.draw");
    // The file-size limit and the signal setting apply to a whole process, and a lowered hard
    // limit cannot be raised again without privileges, so both are confined to a child.
    testsupport::InChildProcess([&] {
        // By default this signal ends the process when a write passes the limit. Ignored, the
        // write returns an error instead, which Save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_FALSE(large.Save(path));
        EXPECT_EQ(testsupport::ReadFileText(native), "the drawing that was there");
        // The partly written temporary file has to be removed as well, not just left beside the
        // old drawing.
        EXPECT_FALSE(fs::exists(native + ".part"));
    });
}
