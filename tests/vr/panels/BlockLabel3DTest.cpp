// Block labels: layout at the draw, the blocks each kind of line makes,
// hostile pictures and links, colours, scrolling, clipped drawing read back
// from an offscreen target, and hover and clicks through the handlers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <thread>

#include "foundation/files/File.h"
#include "foundation/time/Clock.h"
#include "gui/fonts/Font.h"
#include "gui/fonts/FontLibrary.h"
#include "support/PngWriter.h"
#include "support/RecordingXdgOpen.h"
#include "volume/elements/Element.h"
#include "vr/controls/ControlTestSupport.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/input/Interaction3D.h"
#include "vr/input/VRSwitches.h"
#include "vr/panels/BlockLabel3D.h"
#include "vr/panels/BlockLabel3DBlocks.h"
#include "vr/panels/PageTestSupport.h"
#include "vr/panels/PanelTarget.h"
#include "vr/runtime/VRInputThread.h"

using namespace controltest;
using namespace pagetest;
using namespace paneltest;

namespace {

// One typographic point is 1/72 inch: 0.0254 m / 72 = 0.000352778 m.
constexpr float kMetresPerPoint = 0.000352778f;

// Common ground for the label tests: simulated devices, a window to draw with, and one font.
// Positions in the tests are worked out from the font's line height, so they do not depend on the
// exact font metrics.
class BlockLabelTest : public SimulatedHands {
protected:
    void SetUp() override {
        SimulatedHands::SetUp();
        testsupport::TestWindow();
        font = FontLibrary::Instance()->GetFont("Liberation Sans", 24, 8);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the font
        // without checking it again.
        ASSERT_NE(font, nullptr);
        ASSERT_GT(font->GetLineHeight(), 0);
    }
    void TearDown() override {
        // The root control is shared by all tests. The hovered label has usually been destroyed by
        // now, so its pointer must not be left there for the next test.
        PrimaryControl3D::GetInstance()->SetHovered(nullptr, kRightHand);
        SimulatedHands::TearDown();
    }

    // With no parent and the identity matrix the panel is centred on the origin: a size of 0.4
    // puts its edges at -0.2 and 0.2 both ways.
    std::shared_ptr<BlockLabel3D> Label(float size = 0.4f) {
        auto label = Control3D::Make<BlockLabel3D>(nullptr, glm::mat4(1.0f));
        label->Size = glm::vec2(size, size);
        label->Color = glm::vec4(0.1f, 0.1f, 0.1f, 1.0f);
        label->TextFont = font;
        return label;
    }
    // Sets the text and draws once, which lays it out.
    static void Show(BlockLabel3D& label, const String& text) {
        // SetText only leaves the text for the next draw; the blocks do not exist until Draw has
        // laid it out.
        label.SetText(text);
        // The target has to be in scope during the draw. It ends with this function, so a test
        // that reads pixels back keeps a target of its own.
        PanelTarget target;
        label.Draw(glm::mat4(1.0f));
    }
    float Line() const { return float(font->GetLineHeight()); }
    // Metres per font unit at the default scale.
    static float K() { return kMetresPerPoint / 0.25f; }

    std::shared_ptr<Font> font;
};

template <typename Kind>
int CountOf(const std::vector<std::shared_ptr<BlockLabel3D::MessageBlock>>& blocks) {
    int count = 0;
    // The cast gives null for a block of another kind, and the comparison adds 0 or 1.
    for (const auto& block : blocks) count += dynamic_cast<Kind*>(block.get()) != nullptr;
    return count;
}

void WritePng(const std::filesystem::path& path, int width, int height) {
    // One plain colour is enough, since the tests look only at the picture's proportions.
    const std::vector<std::uint8_t> png = testsupport::MakePng(
        width, height, std::vector<testsupport::Rgba>(std::size_t(width * height), testsupport::Rgba{0, 200, 0, 255}));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

}  // namespace

TEST_F(BlockLabelTest, EachLineKindGivesItsBlockStackedWithTheirHeightsSummed) {
    auto label = Label(0.4f);
    // "<br>" breaks a line just as "\n" does, so the first source line gives two string blocks.
    Show(*label, "first<br>second\n<HR>\n<{-99999, Link}>\n<[{https://example.org, Web}]>");
    const auto blocks = label->GetBlocks();
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_NE(dynamic_cast<BlockLabel3D::StringBlock*>(blocks[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<BlockLabel3D::StringBlock*>(blocks[1].get()), nullptr);
    const auto* rule = dynamic_cast<BlockLabel3D::HRBlock*>(blocks[2].get());
    ASSERT_NE(rule, nullptr);
    // The panel is 0.4 m wide and the margins take 0.05 m together, 25 mm on each side. That
    // leaves 0.35 m, about 248 font units.
    EXPECT_NEAR(rule->width, 0.35f / K(), 0.5f) << "the available width";
    EXPECT_EQ(rule->height, Line()) << "one line high";
    const auto* uid = dynamic_cast<BlockLabel3D::UIDBlock*>(blocks[3].get());
    ASSERT_NE(uid, nullptr);
    EXPECT_EQ(uid->uid, -99999);
    // The text after the comma is shown as it is, with a tab put before it, so no structure with
    // this uid is needed.
    EXPECT_EQ(uid->display, "\tLink");
    const auto* url = dynamic_cast<BlockLabel3D::URLBlock*>(blocks[4].get());
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->address, "https://example.org");
    // Five blocks of one line each: the rule and the links are as high as a line of text, and
    // nothing is added between blocks.
    EXPECT_EQ(label->GetContentSize().y, 5.0f * Line());
    EXPECT_EQ(label->GetContentSize().x, rule->width) << "the widest block";
}

TEST_F(BlockLabelTest, AStructureTagWithoutCommaShowsTheNameOrErrorForAnUnknownUid) {
    Element* known = Element::CreateCustom("Test Aorta");
    auto label = Label();
    // The words around the tag are dropped: the whole line becomes a single link block.
    Show(*label, "words <{" + std::to_string(known->GetUid()) + "}> words\n<{-424242}>");
    const auto blocks = label->GetBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(static_cast<BlockLabel3D::UIDBlock&>(*blocks[0]).display, "\tTest Aorta");
    EXPECT_EQ(static_cast<BlockLabel3D::UIDBlock&>(*blocks[1]).display, "\tERROR");
}

TEST_F(BlockLabelTest, TextSetBeforeTheFontIsDroppedAndTheLastOfTwoTextsIsShown) {
    auto label = Label();
    // Without a font the text cannot be laid out. It is not kept for later either, so setting the
    // font afterwards does not bring it back.
    label->TextFont.reset();
    Show(*label, "early");
    label->TextFont = font;
    Show(*label, "");
    EXPECT_TRUE(label->GetBlocks().empty()) << "the early text is gone";
    // There is no draw between this text and the next one, so "one" is replaced while it is still
    // waiting.
    label->SetText("one");
    Show(*label, "two\nthree");
    ASSERT_EQ(label->GetBlocks().size(), 2u);
    EXPECT_EQ(static_cast<BlockLabel3D::StringBlock&>(*label->GetBlocks()[0]).text, "two");
}

TEST_F(BlockLabelTest, PicturesLoadOnlyFromRegularPictureFilesInsideTheirFolder) {
    namespace fs = std::filesystem;
    // Names in square brackets are looked up in the working folder, while the form with braces
    // takes a full path. The cases below try both forms against files inside and outside that
    // folder.
    const fs::path folder = fs::path(std::string(GetWorkingDirectory()));
    WritePng(folder / "page-wide.png", 40, 20);
    const fs::path outside = fs::temp_directory_path() / ("page-outside-" + std::to_string(::getpid()));
    fs::create_directories(outside);
    WritePng(outside / "far.png", 20, 20);
    // A link left by an interrupted run would make create_symlink throw.
    fs::remove(folder / "page-link.png");
    fs::create_symlink(outside / "far.png", folder / "page-link.png");
    const fs::path fifo = outside / "pipe.png";
    fs::remove(fifo);
    // Opening a pipe for reading normally waits until someone writes to it. Nobody does here, so a
    // label that simply opened the path would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(outside / "folder.png");
    std::ofstream(outside / "notes.txt") << "not a picture";
    std::ofstream(outside / "broken.png") << "no picture inside";

    struct Case {
        std::string line;
        int pictures;
        float aspect;
    };
    // A backslash counts as a folder separator, so ".\page-wide.png" is found. Leaving the folder
    // by "..", by an absolute path or through a link is refused in the bracket form. The aspect is
    // height over width: 20 / 40 = 0.5.
    const Case cases[] = {
        {"<([page-wide.png])>", 1, 0.5f},
        {"<([.\\page-wide.png])>", 1, 0.5f},
        {"<([missing.png])>", 0, 0},
        {"<([..\\page-wide.png])>", 0, 0},
        {"<([/etc/page-wide.png])>", 0, 0},
        {"<([page-link.png])>", 0, 0},
        {"<({" + (folder / "page-wide.png").string() + "})>", 1, 0.5f},
        {"<({" + (outside / "far.png").string() + "})>", 1, 1.0f},
        {"<({" + fifo.string() + "})>", 0, 0},
        {"<({" + (outside / "folder.png").string() + "})>", 0, 0},
        {"<({" + (outside / "notes.txt").string() + "})>", 0, 0},
        {"<({" + (outside / "broken.png").string() + "})>", 0, 0},
    };
    for (const Case& c : cases) {
        auto label = Label();
        // The lines above and below show that a refused picture costs only its own block and
        // leaves the rest of the page as it was.
        Show(*label, String("above\n" + c.line + "\nbelow"));
        const auto blocks = label->GetBlocks();
        ASSERT_EQ(int(blocks.size()), 2 + c.pictures) << c.line;
        const int pictures = CountOf<BlockLabel3D::PICBlock>(blocks);
        EXPECT_EQ(pictures, c.pictures) << c.line;
        float pictureHeight = 0.0f;
        // A picture is scaled to the available width whatever its own size: 40 by 20 pixels become
        // about 248 by 124 font units.
        if (c.pictures == 1) {
            EXPECT_NEAR(blocks[1]->width, 0.35f / K(), 0.5f) << c.line;
            EXPECT_NEAR(blocks[1]->height, blocks[1]->width * c.aspect, 0.5f) << c.line;
            pictureHeight = blocks[1]->height;
        }
        EXPECT_EQ(label->GetContentSize().y, 2.0f * Line() + pictureHeight) << c.line << ": no gap";
    }
    fs::remove(folder / "page-link.png");
    fs::remove(folder / "page-wide.png");
    fs::remove_all(outside);
}

TEST_F(BlockLabelTest, StructureLinksTakeTheirColourFromTheStructure) {
    Element* structure = Element::CreateCustom("Colour Test");
    structure->SetColor(::Color(200, 40, 10, 255));
    const glm::vec4 link(0.7f, 0.7f, 1.0f, 1.0f);
    const glm::vec4 idle = glm::vec4(127, 127, 255, 255) / 255.0f;
    // The blocks are built directly, without a label or a draw, because the colour depends only on
    // the block's flags and the structure.
    BlockLabel3D::UIDBlock known(*font, "\tColour Test", structure->GetUid());
    BlockLabel3D::UIDBlock unknown(*font, "\tERROR", -434343);
    struct Case {
        bool hovered, shown, highlighted;
        glm::vec4 expected;
        const char* what;
    };
    // The flags overlap on purpose to show which one wins: hovered beats shown, shown beats
    // highlighted, and the idle colour is left when none is set. In the first case all three are
    // on.
    const Case cases[] = {
        {true, true, true, link, "hovered"},
        {false, true, true, glm::vec4(200, 40, 10, 255) / 255.0f, "shown: its own colour"},
        {false, false, true, glm::vec4(1.0f), "hidden and highlighted: white"},
        {false, false, false, idle, "hidden"},
    };
    for (const Case& c : cases) {
        known.hovered = c.hovered;
        structure->shownRight = c.shown;
        structure->highlighted = c.highlighted;
        const glm::vec4 colour = known.CurrentColor(link);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(colour[i], c.expected[i], 1e-6f) << c.what;
    }
    structure->shownRight = false;
    structure->highlighted = false;
    // With no structure to ask, the block falls back to the idle colour.
    const glm::vec4 colour = unknown.CurrentColor(link);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(colour[i], idle[i], 1e-6f) << "unknown uid";
}

TEST_F(BlockLabelTest, APageShorterThanThePanelNeverScrollsAndALongerOneScrollsByTheFraction) {
    float fraction = 1.0f;
    auto label = Label(0.4f);
    // The getter reports the very end of the page and the setter ignores the layout's reset, so
    // only the page's length can keep the first page still.
    label->SetScrollCallbacks([&fraction] { return fraction; }, [](float) {});
    Show(*label, "one\ntwo");
    EXPECT_EQ(label->GetContentMatrix()[3].y, 0.0f);
    String longPage;
    // The newline after the last line opens no further block, so the content is exactly 60 lines
    // high.
    for (int i = 0; i < 60; ++i) longPage += "line\n";
    Show(*label, longPage);
    fraction = 0.5f;
    // The overflow is the part of the page that does not fit into the 0.35 m inside the margins.
    // With lines of 30 units it would be 2.54 - 0.35 = 2.19 m, and a fraction of 0.5 would move
    // the page up by about 1.1 m.
    const float overflow = K() * 60.0f * Line() - 0.35f;
    ASSERT_GT(overflow, 0.0f);
    const glm::mat4 content = label->GetContentMatrix();
    EXPECT_NEAR(content[3].y, overflow * 0.5f, 1e-5f);
    // The text lies 1 mm in front of the panel's face, so the two do not share a depth.
    EXPECT_NEAR(content[3].z, 0.001f, 1e-7f);
    EXPECT_NEAR(content[0].x, K(), 1e-9f);
    // Block coordinates run downwards while the panel's y axis points up, hence the negative
    // scale.
    EXPECT_NEAR(content[1].y, -K(), 1e-9f);
}

TEST_F(BlockLabelTest, LayoutPutsTheScrollBackToTheTopAndEmptyCallablesAreSkipped) {
    float stored = 0.7f;
    int sets = 0;
    auto label = Label();
    label->SetScrollCallbacks([&stored] { return stored; }, [&](float value) {
        stored = value;
        ++sets;
    });
    Show(*label, "page");
    // The layout writes 0 through the setter exactly once, so a new page starts at its first line
    // even if the old one was scrolled.
    EXPECT_EQ(stored, 0.0f);
    EXPECT_EQ(sets, 1);
    // Calling an empty std::function throws, so the label has to test both before use. This also
    // removes the old setter, which is why sets stays at 1.
    label->SetScrollCallbacks({}, {});
    String longPage;
    for (int i = 0; i < 60; ++i) longPage += "line\n";
    Show(*label, longPage);
    EXPECT_EQ(label->GetContentMatrix()[3].y, 0.0f) << "an empty getter reads 0";
    EXPECT_EQ(sets, 1);
}

TEST_F(BlockLabelTest, BlocksAreDrawnHalfAMarginInsideTheCornerAndClippedToThePanel) {
    auto label = Label(0.2f);
    // The fill has no red and no green, so a pixel with all three channels above 200 can only
    // belong to the text.
    label->Color = glm::vec4(0.0f, 0.0f, 0.3f, 1.0f);
    String page;
    for (int i = 0; i < 40; ++i) page += "HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH\n";
    label->SetText(page);
    // Show is not used here because its target would be gone before the pixels could be read.
    PanelTarget target;
    label->Draw(glm::mat4(1.0f));
    target.ReadBack("block-label-clipped");
    // The panel covers pixels 100 to 299 both ways; the text runs far
    // beyond its bottom and right edges.
    int left = 1 << 30, top = -1;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            const Pixel p = target.At(x, y);
            // Two pixels of slack around 100 to 299 allow for the rounding of the panel's edge.
            const bool inside = x >= 98 && x <= 301 && y >= 98 && y <= 301;
            if (!inside) {
                ASSERT_EQ(p.a, 0) << "nothing outside the panel at " << x << "," << y;
            }
            if (p.r > 200 && p.g > 200 && p.b > 200) {
                left = std::min(left, x);
                top = std::max(top, y);
            }
        }
    ASSERT_GE(top, 0) << "text is drawn";
    // 0.2 m over 200 pixels makes a pixel 1 mm wide, so the text starts near 100 + 25 = 125. From
    // the top edge the same margin gives about 275, and the letters begin a little below the top
    // of their line.
    EXPECT_GE(left, 124) << "half a margin (25 mm) inside the left edge";
    EXPECT_LE(left, 132);
    EXPECT_LE(top, 276) << "half a margin below the top edge";
    EXPECT_GE(top, 262);
    EXPECT_GT(target.At(200, 110).r + target.At(200, 110).b, 0) << "the panel's fill under the text";
}

TEST_F(BlockLabelTest, TheRayHoversTheBlockDrawnUnderItNotTheOneBelow) {
    auto label = Label(0.4f);
    Show(*label, "one\ntwo\nthree");
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    // The first line starts 25 mm below the panel's upper edge, at y = 0.175.
    const float top = 0.2f - 0.025f;
    const float line = Line() * K();
    // 4 mm into the text, at x = -0.171: the words are short, and a ray further right could miss
    // their blocks.
    const float x = -0.2f + 0.025f + 0.004f;
    struct Case {
        float y;
        int hovered;
        const char* what;
    };
    // The heights are counted in lines down from the top of the text. Points close to a block's
    // lower edge are included because a hit area shifted by part of a line would still pass at the
    // middle.
    const Case cases[] = {
        {top - 0.5f * line, 0, "middle of the first"},
        {top - 0.9f * line, 0, "lower part of the first"},
        {top - 1.5f * line, 1, "middle of the second"},
        {top - 2.95f * line, 2, "bottom of the third"},
        {top + 0.01f, -1, "in the margin above"},
        {top - 3.5f * line, -1, "below the last"},
    };
    // The label marks its blocks only while it is the hovered control, so this has to come before
    // the events.
    root->SetHovered(label.get(), kRightHand);
    for (const Case& c : cases) {
        EXPECT_FALSE(label->HandleRawEvent(EventFrom(kHeadset), PoseAt(x, c.y)));
        const auto blocks = label->GetBlocks();
        // All three flags are checked each time, so the block hovered before must have been
        // cleared. For -1 no block may be marked.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(blocks[i]->hovered.load(), i == c.hovered) << c.what << " block " << i;
    }
    // Not the hovered control: the flags keep their values.
    label->HandleRawEvent(EventFrom(kHeadset), PoseAt(x, top - 1.5f * line));
    // The second block was marked just before. The next event points at the first one, but the
    // label is no longer hovered, so neither flag may change.
    root->SetHovered(nullptr, kRightHand);
    label->HandleRawEvent(EventFrom(kHeadset), PoseAt(x, top - 0.5f * line));
    EXPECT_TRUE(label->GetBlocks()[1]->hovered);
    EXPECT_FALSE(label->GetBlocks()[0]->hovered);
}

TEST_F(BlockLabelTest, TheTriggerActsOnceOnAStructureLinkAndNotOnText) {
    SelectionRecorder recorder;
    auto label = Label(0.4f);
    Show(*label, "plain text\n<{4711, Linked}>");
    PrimaryControl3D::GetInstance()->SetHovered(label.get(), kRightHand);
    const float top = 0.2f - 0.025f;
    const float line = Line() * K();
    const float x = -0.2f + 0.025f + 0.004f;
    EXPECT_FALSE(label->HandleControllerEvent(EventFrom(kRightHand), PoseAt(x, top - 0.5f * line), Buttons(kTrigger, 0)))
        << "text does not take the trigger";
    // A pass with no button down over the link lets the trigger count as newly pressed in the loop
    // that follows.
    EXPECT_FALSE(label->HandleControllerEvent(EventFrom(kRightHand), PoseAt(x, top - 1.5f * line), Buttons(0, 0)));
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_TRUE(label->HandleControllerEvent(EventFrom(kRightHand), PoseAt(x, top - 1.5f * line),
                                                 Buttons(kTrigger, 0)))
            << "the held press stays taken";
    // Three passes with the trigger held make one selection: the action belongs to the press,
    // while the return value says only that the event is taken.
    EXPECT_EQ(recorder.Selected(), std::vector<std::int32_t>{4711});
    EXPECT_FALSE(label->HandleControllerEvent(EventFrom(kHeadset), PoseAt(x, top - 1.5f * line), Buttons(kTrigger, 0)))
        << "the headset does not click";
    EXPECT_FALSE(label->HandleControllerEvent(EventFrom(kRightHand), PoseAt(5.0f, 5.0f), Buttons(kTrigger, 0)))
        << "a ray beside the panel";
}

TEST_F(BlockLabelTest, TheTouchpadScrollsByTheTimeSinceTheLastPassWithNoBlockHovered) {
    // A start of 500 000 000 ms still fits the 32-bit LastPassTime, and the cast below loses
    // nothing.
    ManualClock clock(5.0e8);
    auto label = Label(0.4f);
    Show(*label, "one");
    float fraction = 0.5f;
    std::vector<float> set;
    label->SetScrollCallbacks([&fraction] { return fraction; }, [&set](float value) { set.push_back(value); });
    PrimaryControl3D::GetInstance()->SetHovered(label.get(), kRightHand);
    // The last pass was 200 ms ago, so the scroll step is worked out for 0.2 s.
    Interaction3D::GetInstance()->LastPassTime = std::int32_t(clock.Now()) - 200;
    // The only line of text is at the top, so this point lies on the panel but on no block.
    const vr::TrackedDevicePose_t below = PoseAt(0.0f, -0.15f);
    EXPECT_TRUE(label->HandleControllerEvent(EventFrom(kRightHand), below, Buttons(kPad, kPad, 0.5f)));
    EXPECT_TRUE(label->HandleControllerEvent(EventFrom(kRightHand), below, Buttons(kPad, kPad, -10.0f)));
    EXPECT_TRUE(label->HandleControllerEvent(EventFrom(kRightHand), below, Buttons(kPad, kPad, 10.0f)));
    ASSERT_EQ(set.size(), 3u);
    // A positive thumb position scrolls towards the top: 0.5 - 0.5 * 0.2 / 0.7 is about 0.357. The
    // getter still returns 0.5 afterwards, so each of the three steps starts from there. Thumb
    // values of -10 and 10 would give about 3.36 and -2.36, which are held to 1 and 0.
    EXPECT_NEAR(set[0], 0.5f - 0.5f * 0.2f / 0.7f, 1e-5f);
    EXPECT_EQ(set[1], 1.0f) << "clamped";
    EXPECT_EQ(set[2], 0.0f) << "clamped";
    for (const auto& block : label->GetBlocks()) EXPECT_FALSE(block->hovered);

    set.clear();
    label->SetScrollCallbacks({}, [&set](float value) { set.push_back(value); });
    label->HandleControllerEvent(EventFrom(kRightHand), below, Buttons(kPad, kPad, -0.7f));
    ASSERT_EQ(set.size(), 1u);
    // Starting from 0, a thumb at -0.7 for 0.2 s gives 0.2.
    EXPECT_NEAR(set[0], 0.7f * 0.2f / 0.7f, 1e-5f) << "an empty getter reads 0";
    label->SetScrollCallbacks([] { return 0.5f; }, {});
    EXPECT_TRUE(label->HandleControllerEvent(EventFrom(kRightHand), below, Buttons(kPad, kPad, 1.0f)))
        << "an empty setter is not called";
}

TEST_F(BlockLabelTest, AWebLinkReachesTheOpenerOnlyForHttpAndHttps) {
    testsupport::RecordingXdgOpen opener;
    auto label = Label(0.4f);
    const float top = 0.2f - 0.025f;
    const float line = Line() * K();
    const float x = -0.2f + 0.025f + 0.004f;
    PrimaryControl3D::GetInstance()->SetHovered(label.get(), kRightHand);
    struct Case {
        const char* address;
        bool opened;
    };
    // The scheme is compared without regard to case, but the address reaches the opener exactly as
    // written, capitals and query included.
    for (const Case c : {Case{"https://example.org/page?a=1", true}, Case{"HTTP://example.org", true},
                         Case{"javascript:alert(1)", false}, Case{"file:///etc/passwd", false}}) {
        Show(*label, String("<[{") + c.address + ", Open me}]>");
        const auto call = opener.Record(
            [&] {
                // A link that is refused still takes the trigger; only the opening is left out.
                EXPECT_TRUE(label->HandleControllerEvent(EventFrom(kRightHand), PoseAt(x, top - 0.5f * line),
                                                         Buttons(kTrigger, 0)))
                    << c.address;
                // Releasing the trigger makes the press in the next case a new one.
                label->HandleControllerEvent(EventFrom(kRightHand), PoseAt(x, top - 0.5f * line), Buttons(0, 0));
            },
            std::chrono::seconds(c.opened ? 10 : 1));
        // An opened link may take up to ten seconds to be recorded. For a refused one a single
        // second passes and the pid must still be 0, meaning that no opener was started.
        if (c.opened)
            EXPECT_EQ(call.arguments, std::vector<std::string>{c.address});
        else
            EXPECT_EQ(call.pid, 0) << c.address;
    }
}

TEST_F(BlockLabelTest, TextFromAnotherThreadAndTheHandlersMeetTheDrawsSafely) {
    auto label = Label(0.4f);
    PrimaryControl3D::GetInstance()->SetHovered(label.get(), kRightHand);
    float fraction = 0.0f;
    // The callbacks run both from the layout on this thread and from the handlers on the input
    // thread, so the fraction they share needs its own lock.
    std::mutex fractionLock;
    label->SetScrollCallbacks(
        [&] {
            std::lock_guard<std::mutex> guard(fractionLock);
            return fraction;
        },
        [&](float value) {
            std::lock_guard<std::mutex> guard(fractionLock);
            fraction = value;
        });
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // The writer only sets texts. All draws, and so all layouts, stay on the thread that owns
        // the target, and texts that arrive between two draws replace one another.
        for (int i = 0; i < 300; ++i) label->SetText(String("page " + std::to_string(i) + "\n<{5, five}>\nmore"));
        label->SetText("last page\nsecond line");
    });
    std::thread input([&] {
        while (!done) {
            label->HandleRawEvent(EventFrom(kHeadset), PoseAt(-0.17f, 0.17f));
            label->HandleControllerEvent(EventFrom(kRightHand), PoseAt(-0.17f, 0.0f), Buttons(kPad, kPad, 0.1f));
        }
    });
    {
        PanelTarget target;
        for (int i = 0; i < 60; ++i) label->Draw(glm::mat4(1.0f));
        // The writer is joined before one more draw, so its last text is certain to be waiting and
        // that draw has to lay it out.
        writer.join();
        label->Draw(glm::mat4(1.0f));
    }
    // The handlers keep running until all draws are over. The input thread is joined before the
    // blocks are read and before the label and the lock go out of scope.
    done = true;
    input.join();
    const auto blocks = label->GetBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(static_cast<BlockLabel3D::StringBlock&>(*blocks[0]).text, "last page");
}

TEST_F(BlockLabelTest, TheInputPassReachesALiveLabelsHandlersAndNotADestroyedOnes) {
    // A switch shared by the whole process, so it is turned off again at the end of the test.
    GazeTracking = true;
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    {
        // The headset at the origin looks down -z at the panel's centre,
        // 0.175 m below the first line's top.
        auto label = Control3D::Make<BlockLabel3D>(nullptr, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -1)));
        label->Size = glm::vec2(0.4f, 0.4f);
        label->TextFont = font;
        String page;
        for (int i = 0; i < 12; ++i) page += String(std::string(40, 'H') + "\n");
        Show(*label, page);
        // The text starts 0.175 m left of the centre, so a line must be longer than that for the
        // ray to meet it; 0.2 m leaves some room.
        ASSERT_GT(label->GetBlocks()[0]->width * K(), 0.2f) << "each line reaches past the centre";
        // The index of the line at the panel's centre, rounded down: with lines of 30 units, 0.175
        // / 0.0423 is 4.13, so the fifth block.
        const int under = int(0.175f / (Line() * K()));
        root->SetHovered(label.get(), kRightHand);
        ASSERT_TRUE(RunVRInputPass(*Interaction3D::GetInstance(), VRInputTargets{}));
        const auto blocks = label->GetBlocks();
        for (int i = 0; i < int(blocks.size()); ++i) EXPECT_EQ(blocks[i]->hovered.load(), i == under) << i;
        // Cleared inside the braces, because the label is destroyed at the closing one and the
        // next input pass must not find it hovered.
        root->SetHovered(nullptr, kRightHand);
    }
    EXPECT_TRUE(RunVRInputPass(*Interaction3D::GetInstance(), VRInputTargets{})) << "no handler of the dead label runs";
    GazeTracking = false;
}

TEST_F(BlockLabelTest, AMegabytePageOfFiftyThousandBrokenAndNestedLinesLaysOut) {
    std::string page;
    // A mix of tags that are cut short, nested in one another or aimed at a device, with ordinary
    // lines between them.
    const char* const lines[] = {"<{<{<[{12}]>}>", "<([", "x} <{7", "<({/dev/zero})>", "plain words and more words",
                                 "<[{javascript:alert(1), x}]>", "<HR>", "<{3, <{4}>}>"};
    // 8 kinds of line and 7 lengths of filler give 56 different lines before the pattern repeats.
    // At about 18.5 characters each, a million characters make some 54 000 lines.
    for (int i = 0; page.size() < 1000000; ++i) page += std::string(lines[i % 8]) + " " + std::string(i % 7, 'w') + "\n";
    auto label = Label(0.4f);
    Show(*label, String(page));
    const auto blocks = label->GetBlocks();
    EXPECT_GE(blocks.size(), 50000u);
    // Reading /dev/zero never reaches an end, so the label must turn it away by what it is and not
    // by what it contains.
    EXPECT_EQ(CountOf<BlockLabel3D::PICBlock>(blocks), 0) << "a device is no picture";
    float height = 0.0f;
    // The heights are whole font units, so the sum of tens of thousands of blocks is still exact
    // in a float and can be compared for equality.
    for (const auto& block : blocks) height += block->height;
    EXPECT_EQ(label->GetContentSize().y, height);
}
