// The volume mask tool: its controls as built, binding to a volume, the
// brush events (title, wand, tracker, the posted samples of clicks and
// strokes, the stroke that stays in place), the shape, "Reset" with both
// answers, "Finish" with the mask file it writes, and a volume that went
// away. Samples run against the mask texture read back from the card.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/support/BodyAreaFixture.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/textures/TextureHandle.h"
#include "gl/textures/TextureManager.h"
#include "gl/view/MaskSettings.h"
#include "gl/window/WindowState.h"
#include "gui/colour/ColorForm.h"
#include "gui/controls/TreeState.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/ColorSwatches.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "support/LogCapture.h"
#include "support/WorkingDirectoryScope.h"
#include "tools/mask/TextureMaskForm.h"
#include "tools/support/BrushToolFixture.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"
#include "volume/set/VolumeTexture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A template of 32 x 32 x 16 units of 1 unit voxels and slices.
const bodyareatest::Definition Small{2, 1, 16, 1.0, {32.0, 32.0, 16.0}, {1, 2}};
// The same extents as the Small template at one voxel per unit, so the tests can read a voxel
// index as a template coordinate.
const glm::ivec3 VolumeSize{32, 32, 16};

// A pointer event of the given type with the left button down for a drag only; a release arrives
// with the button already up. Position and the consumed flag keep their defaults, and a test sets
// them where it needs them.
MouseEventArgs Event(std::int32_t type) {
    MouseEventArgs e;
    e.type = type;
    e.leftButton = type == MouseEventType::LeftDrag;
    return e;
}

// Puts a small body area, a volume with a fully shown mask and the mask form together for each
// test. Events go in through Brush, the form answers by posting render tasks, and a test then
// looks at the waiting names, runs the tasks, and reads either their log lines or the mask
// texture. Nothing is painted until the queue is run, which lets a test check posting and painting
// apart.
class TextureMaskFormTest : public tooltest::BrushToolFixture<TextureMaskForm> {
protected:
    void SetUp() override {
        BrushToolFixture::SetUp();
        // The colour form and the edge colour are globals shared with other tests, so their old
        // values are kept here and put back in TearDown.
        savedColour = TheColorForm;
        TheColorForm = std::make_shared<ColorForm>("ColorForm", 0, 0, 200, 200);
        savedEdge = MaskEdgeColor.load();
        // Starts from 0 so that the 0.4 expected after SetVolume can't be a value left by an
        // earlier test.
        MaskOpacity.store(0.0f);
        area = PutArea(Small);
        volume = MakeVolume();
        AddForm(std::make_shared<TextureMaskForm>("TextureMaskForm", 400, 600, 600, 100));
        // Runs whatever the set-up queued, so that the waiting names a test sees come from its own
        // actions.
        RenderTaskQueue::RunAll();
    }
    // The form's waiting samples run while the scene is still there.
    void TearDown() override {
        form.reset();
        RenderTaskQueue::RunAll();
        TheColorForm = savedColour;
        MaskEdgeColor.store(savedEdge);
        BrushToolFixture::TearDown();
    }

    // "CT": 32 x 32 x 16 voxels of 1 unit at the template's place, its mask
    // all shown.
    std::shared_ptr<BasicVolumeTexture> MakeVolume() {
        auto made = std::make_shared<BasicVolumeTexture>("");
        made->name = "CT";
        made->dimensions = VolumeSize;
        made->spacing = glm::dvec3(1.0);
        made->SetPhysicalSize(glm::dvec3(VolumeSize));
        made->AllocateVoxels();
        // Values from 0 to 96 in turn, so the volume isn't uniform.
        for (std::size_t i = 0; i < made->voxels.size(); ++i) made->voxels[i] = float(i % 97);
        // Called after the voxels are filled. The "Finish" test later builds the mask file's name
        // from GetKeptHash.
        made->GetHash();
        // The counter gives each volume's mask texture a name of its own within the run, so that
        // no two tests allocate under the same one.
        const String name = "Mask3D TextureMaskFormTest " + String(++textures);
        EXPECT_EQ(TextureManager::Instance().Allocate(name, 3), TextureResult::Done);
        made->maskTexture = TextureManager::Instance().Get(name);
        // In a normalised 8 bit red texture 255 reads as 1.0, which is "shown"; a subtracting
        // brush writes 0.
        const Bytes shown(std::size_t(VolumeSize.x) * VolumeSize.y * VolumeSize.z, 255);
        EXPECT_EQ(made->maskTexture->Upload3D(shown.data(), 4, VolumeSize.x, VolumeSize.y, VolumeSize.z,
                                              GL_UNSIGNED_BYTE, GL_RED, GL_R8),
                  TextureResult::Done);
        return made;
    }
    Bytes ReadMask() const {
        // Filled with a value that is neither hidden (0) nor shown (255): a read that fails leaves
        // the buffer as it was, and then can't pass for a mask.
        Bytes bytes(std::size_t(VolumeSize.x) * VolumeSize.y * VolumeSize.z, 0xAB);
        glFinish();
        // The buffer is packed tightly, so rows must not be padded to the default alignment of 4
        // bytes. Rows of 32 bytes would fit by chance, but other widths would not.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTextureImage(volume->GetMaskTextureId(), 0, GL_RED, GL_UNSIGNED_BYTE, GLsizei(bytes.size()),
                          bytes.data());
        return bytes;
    }
    // The voxel at x, y, z, with x running fastest, then y, then z. For (10, 10, 8) this is (8 *
    // 32 + 10) * 32 + 10 = 8522. The indices aren't checked against the volume's size.
    static std::uint8_t At(const Bytes& mask, int x, int y, int z) {
        return mask[(std::size_t(z) * VolumeSize.y + y) * VolumeSize.x + x];
    }
    // The event at a template point, through its scene point as the views
    // hand it over.
    void Brush(MouseEventArgs& e, const glm::dvec3& templatePoint) {
        form->OnScenePointer(e, area->TemplateToWorld(glm::dvec4(templatePoint, 1.0)));
    }
    // The waiting tasks that are mask samples, in queue order, one entry per sample. Other tasks
    // are left out, so a test can count samples whatever else has been posted.
    static std::vector<String> MaskNames() {
        std::vector<String> names = RenderTaskQueue::WaitingNames();
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const String& n) { return n != TextureMaskForm::PerformMaskTask; }),
                    names.end());
        return names;
    }
    // The points the waiting samples paint, from their log lines.
    static std::vector<std::string> RunSamples() {
        // The capture has to exist before the queue runs, since the samples write their lines
        // while they run. This empties the whole queue, so MaskNames must be asked before it.
        const testsupport::LogCapture log;
        RenderTaskQueue::RunAll();
        std::vector<std::string> points;
        // Lines without the "Mask: " prefix belong to other code and are skipped. The 6 cut off is
        // the length of that prefix, which leaves the bare point text.
        for (const std::string& message : log.Messages())
            if (message.rfind("Mask: ", 0) == 0) points.push_back(message.substr(6));
        return points;
    }

    // Shared by the tests of this fixture and never reset, so the texture names keep differing
    // from test to test.
    inline static int textures = 0;
    // The one strong pointer a test has to drop to make the volume go away; the form must not keep
    // the volume alive itself.
    std::shared_ptr<BasicVolumeTexture> volume;
    std::shared_ptr<ColorForm> savedColour;
    Color savedEdge;
};

// Checks the form as the constructor leaves it, before a volume is set: hidden, with its defaults,
// limits, tooltips and labels. The texts are compared letter for letter, so a change of wording in
// the form has to be made here too.
TEST_F(TextureMaskFormTest, StartsHiddenInSubtractModeWithASphereOfFiveAndBothTogglesOn) {
    EXPECT_TRUE(form->IsHidden());
    EXPECT_EQ(form->GetText(), "Volume Mask Tool");
    EXPECT_TRUE(form->enableMask->IsChecked());
    EXPECT_TRUE(form->enableTracker->IsChecked());
    EXPECT_TRUE(form->IsSubtracting());
    EXPECT_TRUE(form->buttonSubtract->IsChecked());
    EXPECT_FALSE(form->buttonAdd->IsChecked());
    EXPECT_EQ(form->dropShape->GetSelectedValue(), "Sphere");
    EXPECT_FLOAT_EQ(form->GetBrushSize(), 5.0f);
    EXPECT_FLOAT_EQ(form->sliderSize->GetMinimum(), 2.0f);
    EXPECT_FLOAT_EQ(form->sliderSize->GetMaximum(), 100.0f);
    EXPECT_FLOAT_EQ(form->sliderOpacity->GetMaximum(), 1.0f);
    EXPECT_EQ(form->buttonAdd->GetTooltip(), "Adds areas to the mask by showing more image.");
    EXPECT_EQ(form->buttonSubtract->GetTooltip(), "Remove areas from the mask be hiding more image.");
    EXPECT_EQ(form->sliderSize->GetTooltip(), "This controls the size of the mask erasure.");
    EXPECT_EQ(form->sliderOpacity->GetTooltip(), "Controls the opacity of the masked areas.");
    EXPECT_EQ(form->labelColor->GetTooltip(), "Changes the color of the mask lines.");
    EXPECT_EQ(form->currentColor->GetTooltip(), "Changes the color of any subsequent lines.");
    EXPECT_EQ(form->buttonAuto->GetTooltip(), "Initializes the mask from the Scan Threshold currently visible.");
    EXPECT_EQ(form->buttonReset->GetTooltip(), "Clear the current mask, entirely.");
    EXPECT_EQ(form->buttonFinish->GetTooltip(), "Saves the mask and closes the mask tool.");
    for (const auto& [label, text] : {std::pair{form->labelShape, "Brush Shape: "}, {form->labelSize, "Brush Size: "},
                                      {form->labelOpacity, "Mask Opacity: "}, {form->labelColor, "Edge Color: "}})
        EXPECT_EQ(label->GetText(), text);
    // Each of the four pairs of shape and mode has its own program, and all of them must be there
    // before the first brush event.
    for (const mask::Shape shape : {mask::Shape::Sphere, mask::Shape::Cube})
        for (const mask::Mode mode : {mask::Mode::Add, mask::Mode::Subtract})
            EXPECT_TRUE(form->Program(shape, mode)) << mask::ProgramLabel(shape, mode);
    // Rows from the top; "Finish" at the right edge.
    EXPECT_GT(form->dropShape->GetTop(), form->buttonSubtract->GetTop());
    EXPECT_GT(form->sliderSize->GetTop(), form->dropShape->GetTop());
    EXPECT_GT(form->sliderOpacity->GetTop(), form->sliderSize->GetTop());
    EXPECT_GT(form->currentColor->GetTop(), form->sliderOpacity->GetTop());
    EXPECT_GT(form->buttonFinish->GetTop(), form->currentColor->GetTop());
    EXPECT_GT(form->buttonFinish->GetLeft(), form->buttonReset->GetLeft() + form->buttonReset->GetWidth());
    EXPECT_TRUE(RenderTaskQueue::WaitingNames().empty());
}

// SetVolume is called twice with the same volume. The second call must find the existing wand
// instead of adding another, yet bring its colour and size up to date: red of size 5 while
// subtracting, then green of size 12 while adding.
TEST_F(TextureMaskFormTest, SetVolumeShowsTheFormMakesTheWandOnceAndPaintsItByTheMode) {
    form->SetVolume(volume);
    EXPECT_FALSE(form->IsHidden());
    EXPECT_FLOAT_EQ(MaskOpacity.load(), 0.4f);
    EXPECT_EQ(form->GetVolume(), volume);
    // Counts by name over the members of each parent among the area's tools, so a second wand
    // would be found wherever it had been attached.
    const auto wands = [&] {
        int count = 0;
        for (const auto& [parent, members] : area->GetBodyAreaTools().GetElements())
            for (Element* member : members) count += member->GetName() == "Mask Wand";
        return count;
    };
    EXPECT_EQ(wands(), 1);
    BodyArea::MaskMarker marker = area->GetMaskMarker();
    EXPECT_EQ(marker.color, Color(255, 0, 0, 255));
    EXPECT_FLOAT_EQ(marker.size, 5.0f);
    // Unchecking one of the two mode buttons checks the other, so the mode can be switched through
    // either.
    form->buttonSubtract->Uncheck();
    EXPECT_FALSE(form->IsSubtracting());
    EXPECT_TRUE(form->buttonAdd->IsChecked());
    form->sliderSize->SetValue(12.0f);
    form->SetVolume(volume);
    EXPECT_EQ(wands(), 1);
    marker = area->GetMaskMarker();
    EXPECT_EQ(marker.color, Color(0, 255, 0, 255));
    EXPECT_FLOAT_EQ(marker.size, 12.0f);
}

// With the tool off, a move, a click and a drag must each stay unconsumed, so that other handlers
// can still have them, and must post no sample.
TEST_F(TextureMaskFormTest, WithTheToolOffEventsPassThroughAndTheTitleStays) {
    form->SetVolume(volume);
    form->enableMask->Uncheck();
    for (const std::int32_t type : {MouseEventType::Move, MouseEventType::LeftRelease, MouseEventType::LeftDrag}) {
        MouseEventArgs e = Event(type);
        Brush(e, {12.0, 3.0, 4.0});
        EXPECT_FALSE(e.consumed);
    }
    EXPECT_EQ(form->GetText(), "Volume Mask Tool");
    EXPECT_TRUE(MaskNames().empty());
}

// The title cuts the coordinates towards zero: 12.7 becomes 12, -3.2 becomes -3 where rounding
// down would give -4, and 0.4 becomes 0. The marker keeps the exact point.
TEST_F(TextureMaskFormTest, AnEventRetitlesTheFormAndMovesTheWandAndTheClickPosition) {
    form->SetVolume(volume);
    form->buttonSubtract->Uncheck();
    form->sliderSize->SetValue(7.0f);
    MouseEventArgs move = Event(MouseEventType::Move);
    // As the 3D view sends it: the pointer's window position in the event,
    // the picked scene point beside it.
    move.x = 700.0;
    move.y = 400.0;
    Brush(move, {12.7, -3.2, 0.4});
    EXPECT_EQ(form->GetText(), "Mask for 'CT', Coords: (12, -3, 0)");
    EXPECT_FALSE(move.consumed);
    EXPECT_TRUE(MaskNames().empty()) << "a plain move paints nothing";
    const BodyArea::MaskMarker marker = area->GetMaskMarker();
    EXPECT_EQ(marker.color, Color(0, 255, 0, 255));
    EXPECT_FLOAT_EQ(marker.size, 7.0f);
    EXPECT_NEAR(marker.centre.x, 12.7, 1e-9);
    EXPECT_NEAR(marker.centre.y, -3.2, 1e-9);
    EXPECT_NEAR(marker.centre.z, 0.4, 1e-9);
    // The tracker moved the click position to the event's point.
    const glm::dvec4 click = area->WorldToTemplate(BodyArea::GetClickPosition());
    EXPECT_NEAR(click.x, 12.7, 1e-9);
    EXPECT_NEAR(click.y, -3.2, 1e-9);
}

// One stroke situation: the events that lead up to it, the event under test, and what that event
// must paint and leave behind.
struct StrokeCase {
    const char* name;
    // Events before the one looked at: drags (true) or clicks (false) at
    // these points.
    std::vector<std::pair<bool, glm::dvec3>> before;
    std::int32_t type;
    glm::dvec3 point;
    // Whether another handler has taken the event before the form sees it; such an event must
    // paint nothing.
    bool consumedAlready;
    // The points as the log writes them, four components with six decimals joined by backslashes,
    // in painting order. Empty when nothing may be painted.
    std::vector<std::string> painted;
    bool strokeAfter;
};

// Lets gtest print the case's name in a failure rather than the raw bytes of the struct.
void PrintTo(const StrokeCase& c, std::ostream* out) { *out << c.name; }

class TextureMaskStroke : public TextureMaskFormTest, public testing::WithParamInterface<StrokeCase> {};

// Plays the lead-up events, clears their samples away, then sends the event under test and
// compares the posted tasks, the painted points and the state of the stroke.
TEST_P(TextureMaskStroke, PostsOneSampleEveryTwoUnitsAlongTheWay) {
    const StrokeCase& c = GetParam();
    form->SetVolume(volume);
    for (const auto& [drag, point] : c.before) {
        MouseEventArgs e = Event(drag ? MouseEventType::LeftDrag : MouseEventType::LeftRelease);
        Brush(e, point);
        ASSERT_TRUE(e.consumed);
    }
    // The lead-up events posted samples too. Running them now leaves only those of the event under
    // test in the queue.
    RenderTaskQueue::RunAll();
    MouseEventArgs e = Event(c.type);
    e.consumed = c.consumedAlready;
    Brush(e, c.point);
    // The names are compared before RunSamples, which empties the queue. There must be one task
    // per painted point, not one task for the whole stroke.
    EXPECT_EQ(MaskNames(), std::vector<String>(c.painted.size(), TextureMaskForm::PerformMaskTask));
    EXPECT_EQ(RunSamples(), c.painted);
    EXPECT_TRUE(e.consumed);
    // An event that was already consumed neither continues nor ends the stroke, so that case
    // expects the stroke of its first drag to be still in progress.
    EXPECT_EQ(form->GetStroke().InProgress(), c.strokeAfter);
}

// A drag from x = 4 to x = 14 paints 4, 6, 8 and 10 and then the event's point 14; the fill stops
// short of 12. A drag on the spot paints its point twice, as the start of the fill and as the
// event's point. A click paints its own point alone, however far away, and ends the stroke, so a
// drag after a click has no last point to fill from.
INSTANTIATE_TEST_SUITE_P(
    Strokes, TextureMaskStroke,
    testing::Values(
        StrokeCase{"TenUnitsOnFromTheLastPoint",
                   {{true, {4.0, 5.0, 6.0}}},
                   MouseEventType::LeftDrag,
                   {14.0, 5.0, 6.0},
                   false,
                   {"4.000000\\5.000000\\6.000000\\1.000000", "6.000000\\5.000000\\6.000000\\1.000000",
                    "8.000000\\5.000000\\6.000000\\1.000000", "10.000000\\5.000000\\6.000000\\1.000000",
                    "14.000000\\5.000000\\6.000000\\1.000000"},
                   true},
        StrokeCase{"TheSamePointTwice",
                   {{true, {9.0, 9.0, 3.0}}},
                   MouseEventType::LeftDrag,
                   {9.0, 9.0, 3.0},
                   false,
                   {"9.000000\\9.000000\\3.000000\\1.000000", "9.000000\\9.000000\\3.000000\\1.000000"},
                   true},
        StrokeCase{"AClickEndsTheStroke",
                   {{true, {4.0, 5.0, 6.0}}},
                   MouseEventType::LeftRelease,
                   {20.0, 5.0, 6.0},
                   false,
                   {"20.000000\\5.000000\\6.000000\\1.000000"},
                   false},
        StrokeCase{"TheFirstDragPaintsOnlyItsPoint",
                   {{false, {4.0, 5.0, 6.0}}},
                   MouseEventType::LeftDrag,
                   {14.0, 5.0, 6.0},
                   false,
                   {"14.000000\\5.000000\\6.000000\\1.000000"},
                   true},
        StrokeCase{"AConsumedEvent", {{true, {4.0, 5.0, 6.0}}}, MouseEventType::LeftDrag, {14.0, 5.0, 6.0}, true, {}, true}),
    [](const testing::TestParamInfo<StrokeCase>& info) { return std::string(info.param.name); });

// Reads single voxels around the brush centre to tell the two shapes apart. The voxels are picked
// so that a sphere of radius 5 and a cube of half edge 5 would give different answers.
TEST_F(TextureMaskFormTest, ASampleSubtractsASphereOrWithCubeSelectedACubeAtThePoint) {
    form->SetVolume(volume);
    MouseEventArgs click = Event(MouseEventType::LeftRelease);
    // Half a voxel of the template (1/16 unit in x and y, 1 unit in z) is
    // taken off the point: the brush centre is (10, 10, 8).
    Brush(click, {10.03125, 10.03125, 8.5});
    RenderTaskQueue::RunAll();
    Bytes mask = ReadMask();
    EXPECT_EQ(At(mask, 10, 10, 8), 0);
    // 7/8 of the radius is 4.375, so a voxel 4 units away is fully hidden.
    EXPECT_EQ(At(mask, 14, 10, 8), 0) << "4 units off, within 7/8 of 5";
    EXPECT_EQ(At(mask, 15, 10, 8), 255) << "at the radius";
    // 3 units in x and 4 in y make a distance of 5, which tests the radius off the axes as well.
    EXPECT_EQ(At(mask, 13, 14, 8), 255) << "at the radius";
    // 3 units off on each axis is a distance of about 5.2, outside the sphere, though a cube would
    // have hidden this voxel.
    EXPECT_EQ(At(mask, 7, 7, 5), 255) << "a corner of the cube around it";

    form->dropShape->SelectValue("Cube", true);
    EXPECT_EQ(area->GetMaskMarker().shape, 1);
    MouseEventArgs second = Event(MouseEventType::LeftRelease);
    Brush(second, {20.03125, 20.03125, 8.5});
    RenderTaskQueue::RunAll();
    mask = ReadMask();
    // 4 units off on each axis is a distance of about 6.9. A sphere of 5 would leave this voxel
    // shown, so the 0 proves that the cube program ran.
    EXPECT_EQ(At(mask, 16, 16, 4), 0) << "the cube's corner";
    EXPECT_EQ(At(mask, 24, 24, 12), 0);
    // 5 units off in x lies on the cube's face, where the mask stays shown, just as it does at the
    // sphere's radius.
    EXPECT_EQ(At(mask, 25, 20, 8), 255);
    form->dropShape->SelectValue("Sphere", true);
    EXPECT_EQ(area->GetMaskMarker().shape, 0);
}

// One answer to the "Reset" question, as the button value given to the message box, and whether
// the mask must then be fully shown again.
struct ResetCase {
    const char* name;
    int answer;
    bool clears;
};

void PrintTo(const ResetCase& c, std::ostream* out) { *out << c.name; }

class TextureMaskReset : public TextureMaskFormTest, public testing::WithParamInterface<ResetCase> {};

// A voxel is brushed away first, since on an untouched mask clearing and leaving alone would look
// the same. OnReset merely asks; the mask may change once the answer is given.
TEST_P(TextureMaskReset, AsksFirstAndClearsOnlyOnYes) {
    form->SetVolume(volume);
    MouseEventArgs click = Event(MouseEventType::LeftRelease);
    Brush(click, {10.5, 10.5, 8.5});
    RenderTaskQueue::RunAll();
    const Bytes brushed = ReadMask();
    ASSERT_EQ(At(brushed, 10, 10, 8), 0);
    form->OnReset();
    ASSERT_TRUE(TheMessageBoxForm->IsShown());
    EXPECT_EQ(TheMessageBoxForm->GetTitle(), "Reset?");
    EXPECT_EQ(TheMessageBoxForm->GetMessage(),
              "Are you sure you want to clear the current mask?  (Any lost progress cannot be recovered.)");
    EXPECT_EQ(TheMessageBoxForm->GetVisibleButtons(), MessageBoxForm::ButtonYes | MessageBoxForm::ButtonNo);
    TheMessageBoxForm->OnButtonClick(GetParam().answer);
    // Runs the work the answer may have posted, so that the read-back sees its result. After "No"
    // it shows that nothing harmful was waiting either.
    RenderTaskQueue::RunAll();
    const Bytes after = ReadMask();
    if (GetParam().clears)
        EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::uint8_t b) { return b == 255; }));
    else
        EXPECT_EQ(after, brushed);
}

INSTANTIATE_TEST_SUITE_P(Answers, TextureMaskReset,
                         testing::Values(ResetCase{"Yes", MessageBoxForm::AnswerYes, true},
                                         ResetCase{"No", MessageBoxForm::AnswerNo, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows "Finish" from the brushed mask to the file and back: the visible state changes at once,
// while the saving waits in the render queue until it is run.
TEST_F(TextureMaskFormTest, FinishHidesTheWandClearsTheOpacitySavesTheMaskAndHidesTheForm) {
    form->SetVolume(volume);
    MouseEventArgs click = Event(MouseEventType::LeftRelease);
    Brush(click, {10.5, 10.5, 8.5});
    RenderTaskQueue::RunAll();
    form->OnFinish();
    EXPECT_FLOAT_EQ(MaskOpacity.load(), 0.0f);
    // The lowest float as the marker's size is how the wand is put out of sight; SetVolume gives
    // it a real size again.
    EXPECT_EQ(area->GetMaskMarker().size, std::numeric_limits<float>::lowest());
    EXPECT_TRUE(form->IsHidden());
    // Looks for the save task among the waiting ones instead of comparing the whole list, so other
    // tasks posted by finishing don't matter.
    const std::vector<String> waiting = RenderTaskQueue::WaitingNames();
    EXPECT_NE(std::find(waiting.begin(), waiting.end(), String(TextureMaskForm::SaveMaskTask)), waiting.end());
    RenderTaskQueue::RunAll();
    const fs::path file = fs::path(scope.Path()) / "Alignments" / ("Mask." + volume->GetKeptHash() + ".mask");
    ASSERT_TRUE(fs::exists(file)) << file;
    // The file brings the brushed mask back.
    const Bytes saved = ReadMask();
    const float shown = 1.0f;
    // Sets the whole mask to shown before loading. Without this the texture would still hold the
    // brushed mask, and the comparison would pass even if LoadMask did nothing.
    glClearTexImage(volume->GetMaskTextureId(), 0, GL_RED, GL_FLOAT, &shown);
    ASSERT_TRUE(volume->LoadMask());
    EXPECT_EQ(ReadMask(), saved);
    // Opening the tool again must bring back the opacity that finishing set to 0.
    form->SetVolume(volume);
    EXPECT_FLOAT_EQ(MaskOpacity.load(), 0.4f);
}

// The volume goes away while a sample is waiting. The sample must notice this when it runs and
// write no "Mask: " line, and the next event must hide the form and stay unconsumed.
TEST_F(TextureMaskFormTest, AVolumeThatWentAwayHidesTheFormAndItsWaitingSamplesDoNothing) {
    form->SetVolume(volume);
    MouseEventArgs click = Event(MouseEventType::LeftRelease);
    Brush(click, {10.5, 10.5, 8.5});
    ASSERT_EQ(MaskNames().size(), 1u);
    const std::weak_ptr<BasicVolumeTexture> gone = volume;
    volume.reset();
    // Proves that neither the form nor the waiting task holds a strong pointer, without which the
    // rest of the test would check nothing.
    ASSERT_TRUE(gone.expired());
    EXPECT_TRUE(RunSamples().empty());
    MouseEventArgs next = Event(MouseEventType::LeftRelease);
    Brush(next, {10.5, 10.5, 8.5});
    EXPECT_TRUE(form->IsHidden());
    EXPECT_FALSE(next.consumed);
    EXPECT_TRUE(MaskNames().empty());
}

// SetVolume accepts a volume without a mask texture and shows the form. The lack is noticed at the
// next event, for which a plain move is enough, and the threshold button then posts nothing.
TEST_F(TextureMaskFormTest, AVolumeWithoutAMaskTextureHidesTheFormAtTheNextEvent) {
    volume->maskTexture.reset();
    form->SetVolume(volume);
    ASSERT_FALSE(form->IsHidden());
    MouseEventArgs e = Event(MouseEventType::Move);
    Brush(e, {10.5, 10.5, 8.5});
    EXPECT_TRUE(form->IsHidden());
    form->OnThreshold();
    EXPECT_TRUE(RenderTaskQueue::WaitingNames().empty());
}

// Goes the whole way from the swatch to the colour form and back. The colour tried out there must
// not reach the volume drawing until Save is pressed, which then sets the global edge colour and
// the swatch together.
TEST_F(TextureMaskFormTest, TheSwatchPicksTheEdgeColourThatTheVolumeDrawingReads) {
    form->SetVolume(volume);
    MaskEdgeColor.store(Color(0, 0, 0, 255));
    form->currentColor->colorChanged(form->currentColor, form->currentColor->color.load());
    ASSERT_FALSE(TheColorForm->IsHidden());
    TheColorForm->SetExample(Color(0, 128, 255, 255));
    EXPECT_EQ(MaskEdgeColor.load(), Color(0, 0, 0, 255)) << "not before Save";
    TheColorForm->saveButton->click(TheColorForm->saveButton);
    EXPECT_EQ(MaskEdgeColor.load(), Color(0, 128, 255, 255));
    EXPECT_EQ(form->currentColor->color.load(), Color(0, 128, 255, 255));
}

// The same button is pressed with and without a mask texture. The first task is run before the
// texture is taken away, so the empty queue at the end belongs to the second press.
TEST_F(TextureMaskFormTest, ThresholdPostsTheVolumesMaskFromItsThresholdOnlyWithAMaskTexture) {
    form->SetVolume(volume);
    form->OnThreshold();
    EXPECT_EQ(RenderTaskQueue::WaitingNames(), std::vector<String>{TextureMaskForm::CalcMaskTask});
    RenderTaskQueue::RunAll();
    volume->maskTexture.reset();
    form->OnThreshold();
    EXPECT_TRUE(RenderTaskQueue::WaitingNames().empty());
}

}  // namespace
