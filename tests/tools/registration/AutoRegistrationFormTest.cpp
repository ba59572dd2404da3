// The alignment-quality form: its controls and layout; Compute on one scan
// (the three goal volumes, what it refuses);
// Refresh (the grid, the two volume choices, the rows); the entropy and the
// title; row clicks; the work a click off the main thread posts.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <sstream>
#include <thread>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/meshes/ComplexObject.h"
#include "gui/controls/Control.h"
#include "gui/groups/ControlGroup.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ListItemControl.h"
#include "support/LogCapture.h"
#include "support/PythonTool.h"
#include "tools/registration/AutoRegistrationForm.h"
#include "tools/support/ChestToolFixture.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/histograms/HistogramControl.h"

namespace {

using tooltest::Heart;

// The sphere scan's size and the sphere: 1 inside, 0 outside.
constexpr int kSide = 32;
constexpr float kRadius = 9.0f;
// The middle of the voxel indices 0 to 31, so the sphere is symmetric in the volume. Along an axis
// it fills voxels 7 to 24, which leaves seven empty layers on either side.
const glm::vec3 kCentre(15.5f, 15.5f, 15.5f);

// The running index relies on the loop order: x varies fastest and z slowest, the order in which a
// 3D texture takes its texels. The edge is a hard step with no partly filled voxels.
std::vector<float> SphereVoxels() {
    std::vector<float> values(std::size_t(kSide) * kSide * kSide);
    std::size_t i = 0;
    for (int z = 0; z < kSide; ++z)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                values[i++] = glm::length(glm::vec3(x, y, z) - kCentre) < kRadius ? 1.0f : 0.0f;
    return values;
}

// A scalar float volume with voxels, its textures made.
BasicVolumeTexture::Pointer MakeScan(const char* name, glm::ivec3 size, std::vector<float> values,
                                     glm::dvec3 spacing = glm::dvec3(1.0)) {
    auto volume = std::make_shared<BasicVolumeTexture>(name);
    volume->name = name;
    volume->internalFormat = GL_R32F;
    volume->pixelType = GL_FLOAT;
    volume->pixelFormat = GL_RED;
    volume->dimensions = size;
    volume->spacing = spacing;
    // The physical size follows from voxel count and spacing: {20, 12, 8} voxels at {2.0, 1.5,
    // 1.0} span 40 x 18 x 8. Refresh sizes its grid by this extent, so the two must agree.
    volume->SetPhysicalSize(glm::dvec3(size) * spacing);
    volume->dataMinimum = 0.0;
    volume->dataMaximum = 1.0;
    volume->voxels.assign(values.begin(), values.end());
    // An EXPECT, because ASSERT cannot be used in a function that returns a value: a failure is
    // recorded and the volume is still returned.
    EXPECT_TRUE(volume->CreateGLTextures());
    return volume;
}

// Reads level 0 of the volume's texture back as floats. T must have the size and layout of a
// float, since the transfer type is GL_FLOAT, and channels must match format (4 for GL_RGBA, 1 for
// GL_RED), or the buffer has the wrong size. The texels start at -7, so a read that fails with a
// GL error leaves a value the tests do not expect instead of plausible zeros.
template <typename T>
std::vector<T> ReadTexture(const BasicVolumeTexture& volume, GLenum format, int channels) {
    const glm::ivec3 d = volume.dimensions;
    std::vector<T> texels(std::size_t(d.x) * d.y * d.z * channels, T(-7));
    glFinish();
    glGetTextureImage(volume.GetTextureId(), 0, format, GL_FLOAT, GLsizei(texels.size() * sizeof(T)), texels.data());
    return texels;
}

// Names come in the order of the set, so comparing the result checks the order as well as the
// contents.
std::vector<String> Names(const VolumeTexture& set) {
    std::vector<String> names;
    for (const auto& volume : set.GetVolumes()) names.push_back(volume->name);
    return names;
}

// The text of the entry whose value is value; empty when none has it.
String TextOf(DropDownBox& box, const String& value) {
    // The lookup works by selecting, so it changes the box's choice. A test that measures
    // afterwards has to select its own volumes again.
    box.SelectValue(value, false);
    return box.GetSelectedText();
}

// Adds the form under test to the scene, root and volume set of ChestToolFixture. The helpers go
// through the form's own buttons and lists, so the tests see what a user's click would cause.
class AutoRegistrationFormTest : public tooltest::ChestToolFixture {
protected:
    void SetUp() override {
        ChestToolFixture::SetUp();
        form = std::make_shared<AutoRegistrationForm>("AutoRegistrationForm", 0, 0, 480, 480);
        root->AddChild(form);
    }
    // The fixture's reference to the form is dropped while the base fixture still stands.
    void TearDown() override {
        form.reset();
        ChestToolFixture::TearDown();
    }
    BasicVolumeTexture::Pointer AddSphereScan() {
        auto scan = MakeScan("Head CT", glm::ivec3(kSide), SphereVoxels());
        volumes->AddVolume(scan);
        return scan;
    }
    // The click leaves the work to a named worker task, which is run here, so the goal volumes can
    // be checked as soon as this returns.
    void Compute() {
        form->buttonCompute->click(form->buttonCompute);
        RunWorkerTask(AutoRegistrationForm::ComputeTaskName);
    }
    // The cast drops children of the list that are not rows. The rest keep their order, which the
    // tests match by index against the uids they set.
    std::vector<std::shared_ptr<ListItemControl>> Rows() {
        std::vector<std::shared_ptr<ListItemControl>> rows;
        for (const std::shared_ptr<Control>& child : form->listElements->CopyChildren())
            if (auto row = std::dynamic_pointer_cast<ListItemControl>(child)) rows.push_back(row);
        return rows;
    }

    std::shared_ptr<AutoRegistrationForm> form;
};

}  // namespace

// --- Controls ---

TEST_F(AutoRegistrationFormTest, HoldsItsControlsInTheirRowsHidden) {
    EXPECT_TRUE(form->IsHidden());
    EXPECT_EQ(form->GetSelectedUid(), 0);
    EXPECT_TRUE(form->GetStructureUids().empty());
    EXPECT_EQ(form->labelDescription->GetText(),
              "Please select an Element to Calculate the registration quality for");
    EXPECT_EQ(form->buttonCompute->GetText(), "Compute");
    EXPECT_EQ(form->buttonRefresh->GetText(), "Refresh");
    EXPECT_EQ(form->buttonCalculate->GetText(), "Calculate");
    // The choices at least as wide as made (the column may widen them).
    EXPECT_GE(form->dropTexture->GetWidth(), 500);
    EXPECT_GE(form->dropAtlas->GetWidth(), 500);
    // The button row left to right on one line, the choices below it, the
    // list and the histogram side by side at equal widths below them.
    const std::vector<std::shared_ptr<Control>> row{form->labelDescription, form->buttonCompute, form->buttonRefresh,
                                      form->buttonCalculate};
    // Each control is compared with its left neighbour, but its top with that of the first, so
    // small steps down the row cannot add up unnoticed.
    for (std::size_t i = 1; i < row.size(); ++i) {
        EXPECT_GT(row[i]->GetLeft(), row[i - 1]->GetLeft()) << row[i]->name;
        EXPECT_EQ(row[i]->GetTop(), row[0]->GetTop()) << row[i]->name;
    }
    EXPECT_GT(form->dropTexture->GetTop(), form->buttonCompute->GetTop());
    EXPECT_GT(form->dropAtlas->GetTop(), form->dropTexture->GetTop());
    EXPECT_GT(form->scrollElements->GetTop(), form->dropAtlas->GetTop());
    EXPECT_EQ(form->entropyHistogram->GetTop(), form->scrollElements->GetTop());
    EXPECT_GT(form->entropyHistogram->GetLeft(), form->scrollElements->GetLeft());
    EXPECT_EQ(int(form->entropyHistogram->width), int(form->scrollElements->width));
    // Without this, two controls of width zero would pass the equality above.
    EXPECT_GT(int(form->entropyHistogram->width), 100);
}

// --- Compute ---

TEST_F(AutoRegistrationFormTest, ComputeAddsTheThreeGoalVolumesOnceWithTheScansProperties) {
    const auto scan = AddSphereScan();
    // An origin away from zero gives the scan a model matrix of its own. With the default origin
    // the matrix comparison below could pass even if Compute copied nothing.
    scan->SetOrigin({3.0, -4.0, 5.0, 1.0});
    Compute();
    ASSERT_EQ(Names(*volumes), (std::vector<String>{"Head CT", "Head CT (Scratch 1)", "Head CT (Scratch 2)",
                                                   "Head CT Gradients"}));
    // The formats of the three added volumes only. The scan sits at index 0, so the loop starts at
    // 1 and reads formats[i - 1].
    const std::vector<GLenum> formats{GL_R32F, GL_R32F, GL_RGBA32F};
    const auto all = volumes->GetVolumes();
    for (std::size_t i = 1; i < all.size(); ++i) {
        SCOPED_TRACE(all[i]->name);
        EXPECT_EQ(all[i]->internalFormat, formats[i - 1]);
        EXPECT_EQ(all[i]->dimensions, scan->dimensions);
        EXPECT_EQ(all[i]->spacing, scan->spacing);
        EXPECT_EQ(all[i]->GetModelMatrix(), scan->GetModelMatrix());
        EXPECT_NE(all[i]->GetTextureId(), 0u);
    }

    // Four volumes now: a second Compute does nothing.
    Compute();
    EXPECT_EQ(volumes->GetCount(), 4u);
}

TEST_F(AutoRegistrationFormTest, ComputeWithoutExactlyOneScanAddsNothing) {
    struct Case {
        const char* name;
        int scans;
    };
    // One scan too few and one too many, the two sides of the single count Compute accepts.
    for (const Case c : {Case{"none", 0}, Case{"two", 2}}) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.scans; ++i)
            volumes->AddVolume(MakeScan(i == 0 ? "First" : "Second", glm::ivec3(8), std::vector<float>(512, 0.5f)));
        Compute();
        EXPECT_EQ(volumes->GetCount(), std::uint64_t(c.scans));
        // Empties the set, so the next case starts from no volumes and its count is just its own
        // scans.
        for (const auto& volume : volumes->GetVolumes()) volumes->RemoveVolume(volume);
    }
}

// --- Refresh ---

TEST_F(AutoRegistrationFormTest, RefreshWithoutABodyAreaDoesNothing) {
    // The scan and the uid are both supplied, so the body area is the one thing Refresh lacks
    // here.
    AddSphereScan();
    form->SetStructureUids({Heart});
    form->Refresh();
    // Runs whatever Refresh might have posted, so the checks below cannot pass merely because work
    // is still waiting.
    RenderTaskQueue::RunAll();
    EXPECT_EQ(form->dropTexture->GetCount(), 0);
    EXPECT_TRUE(Rows().empty());
    // The tool set may not exist at all without a body area; a null set also counts as holding no
    // grid.
    EXPECT_FALSE(synk->GetAuxiliaryVolumeTexture() &&
                 synk->GetAuxiliaryVolumeTexture()->Contains(form->GetRegistrationGrid()));
}

TEST_F(AutoRegistrationFormTest, RefreshMakesAZeroGridOfTheFirstVolumesSizeHiddenInTheToolSet) {
    PutChest(false);
    // The grid has one texel per unit of length, not per voxel: 20 x 2.0 = 40, 12 x 1.5 = 18 and 8
    // x 1.0 = 8. The uneven spacing tells the two apart, and the smaller second volume shows that
    // only the first sets the size.
    volumes->AddVolume(MakeScan("Head CT", {20, 12, 8}, std::vector<float>(20 * 12 * 8, 0.5f), {2.0, 1.5, 1.0}));
    volumes->AddVolume(MakeScan("Other", glm::ivec3(4), std::vector<float>(64, 0.5f)));
    form->Refresh();
    const auto grid = form->GetRegistrationGrid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->name, "Registration Grid");
    EXPECT_EQ(grid->programIndex, 4);
    EXPECT_EQ(grid->internalFormat, GLenum(GL_RGBA16F));
    EXPECT_EQ(grid->dimensions, glm::ivec3(40, 18, 8));
    EXPECT_EQ(grid->spacing, glm::dvec3(1.0));
    const auto tools = synk->GetAuxiliaryVolumeTexture();
    ASSERT_TRUE(tools);
    EXPECT_TRUE(tools->Contains(grid));
    EXPECT_TRUE(grid->hidden);
    const std::vector<float> texels = ReadTexture<float>(*grid, GL_RGBA, 4);
    EXPECT_EQ(std::count(texels.begin(), texels.end(), 0.0f), std::ptrdiff_t(texels.size()));

    // The choices: position and name, the name as the value.
    EXPECT_EQ(form->dropTexture->GetCount(), 2);
    EXPECT_EQ(TextOf(*form->dropTexture, "Head CT"), "1) Head CT");
    EXPECT_EQ(TextOf(*form->dropTexture, "Other"), "2) Other");
    const std::vector<String> toolNames = Names(*tools);
    // The second choice lists the tool set, which by now includes the grid itself, so the expected
    // entries are taken from the set instead of being written out.
    EXPECT_EQ(form->dropAtlas->GetCount(), int(toolNames.size()));
    for (std::size_t i = 0; i < toolNames.size(); ++i)
        EXPECT_EQ(TextOf(*form->dropAtlas, toolNames[i]), std::to_string(i + 1) + ") " + toolNames[i]);

    // A second Refresh keeps the grid; an emptied tool set gets it back.
    form->Refresh();
    EXPECT_EQ(form->GetRegistrationGrid(), grid);
    tools->RemoveVolume(grid);
    form->Refresh();
    EXPECT_TRUE(tools->Contains(grid));
}

TEST_F(AutoRegistrationFormTest, RefreshRefusesAGridAboveItsBoundWithAMessage) {
    PutChest(false);
    // Only 64 voxels, but they span 350 x 350 x 1500. At one texel per unit that makes 183,750,000
    // texels, and at 8 bytes each in GL_RGBA16F about 1.47 GB. The refusal thus has to come from
    // the physical extent, not from the voxel count.
    volumes->AddVolume(MakeScan("Long scan", {4, 4, 4}, std::vector<float>(64, 0.5f), {350.0 / 4, 350.0 / 4, 1500.0 / 4}));
    testsupport::LogCapture log;
    form->Refresh();
    const auto tools = synk->GetAuxiliaryVolumeTexture();
    EXPECT_FALSE(tools->Contains(form->GetRegistrationGrid()));
    // The grid object exists even when refused; what it lacks is a texture, hence id 0 and not a
    // null pointer.
    EXPECT_EQ(form->GetRegistrationGrid()->GetTextureId(), 0u);
    EXPECT_TRUE(TheMessageBoxForm->IsShown());
    EXPECT_EQ(TheMessageBoxForm->GetTitle(), "Registration Grid");
    bool logged = false;
    // rfind with position 0 tests for a prefix, so the rest of the message may vary. Other
    // messages may be logged around it.
    for (const std::string& message : log.Messages())
        logged = logged || message.rfind("AutoRegistrationForm: The scan is too large", 0) == 0;
    EXPECT_TRUE(logged);
    // The scan lists anyway.
    EXPECT_EQ(form->dropTexture->GetCount(), 1);
}

TEST_F(AutoRegistrationFormTest, RefreshBuildsOneRowPerUidTheFirstHighlighted) {
    PutChest(true);
    AddSphereScan();
    // The middle uid belongs to no element. It must still get a row, marked ERROR, so that row
    // positions keep matching uid positions.
    form->SetStructureUids({Heart, 999999, tooltest::Aorta});
    form->Refresh();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<String> names{"ValidElement_2000103", "ValidElement_999999", "ValidElement_2000104"};
    const std::vector<String> texts{Element::NameOf(Heart), "ERROR", Element::NameOf(tooltest::Aorta)};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->name, names[i]);
        EXPECT_EQ(rows[i]->GetText(), texts[i]);
        // "ValidElement_" has 13 characters, so the tag is the bare uid, for example "2000103".
        EXPECT_EQ(rows[i]->GetTag(), names[i].substr(13));
    }
    // Guards the expected text itself: if the heart had no name, both sides would read ERROR and
    // the comparison above would still pass.
    EXPECT_NE(texts[0], "ERROR");
    EXPECT_NE(Color(rows[0]->textColor), Color(rows[1]->textColor));
    // Rows 1 and 2 share a colour, so the difference above is the first row's highlight and not a
    // colour per row.
    EXPECT_EQ(Color(rows[1]->textColor), Color(rows[2]->textColor));
}

// --- The measure ---

TEST_F(AutoRegistrationFormTest, TheEntropyTakesTheBinsAsProbabilities) {
    struct Case {
        const char* name;
        std::vector<float> bins;
        const char* title;
    };
    // The bins are divided by their sum and the entropy is in bits. For 1 and 0.5 the sum is 1.5,
    // the shares are 2/3 and 1/3, and 2/3 x 0.584963 + 1/3 x 1.584963 = 0.918296. With 256 equal
    // bins it is log2(256) = 8. The last two cases cover empty bins, where log2(0) has no finite
    // value, and a sum of zero, which must not be divided by.
    const std::vector<Case> cases{
        {"one and a half", {1.0f, 0.5f}, "Entropy: 0.918296"},
        {"256 equal", std::vector<float>(256, 1.0f), "Entropy: 8.000000"},
        {"one bin", {0.0f, 1.0f, 0.0f}, "Entropy: 0.000000"},
        {"empty", {}, "Entropy: 0.000000"},
    };
    for (const Case& c : cases) {
        std::vector<glm::vec4> histogram;
        for (float b : c.bins) histogram.push_back({b, 0.0f, 0.0f, 0.0f});
        EXPECT_EQ(AutoRegistrationForm::TitleFor(histogram), c.title) << c.name;
    }
}

TEST_F(AutoRegistrationFormTest, TheHeartsEntropyIsNumpysOfTheShownHistogram) {
    PutChest(true);
    // A pattern that wraps within 0 to 1, for example 3 x 0.37 = 1.11 becomes 0.11 at voxel (3, 0,
    // 0). Neighbouring voxels differ widely, so the heart's points fall into many bins.
    std::vector<float> values;
    for (int z = 0; z < 16; ++z)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) values.push_back(std::fmod(0.37f * x + 0.11f * y + 0.053f * z, 1.0f));
    volumes->AddVolume(MakeScan("Goal", glm::ivec3(16), values, glm::dvec3(10.0)));
    form->SetStructureUids({Heart});
    form->Refresh();
    // The choices are made after Refresh, because it is Refresh that fills both boxes.
    form->dropTexture->SelectValue("Goal", false);
    form->dropAtlas->SelectValue("Registration Grid", false);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    // A click on the main thread measures at once, so the histogram can be read without running
    // the render queue.
    rows[0]->click(rows[0]);
    const Histogram shown = form->entropyHistogram->GetData();
    ASSERT_EQ(shown.size(), 256u);
    std::ostringstream list;
    int filled = 0;
    for (const HistogramBin& bin : shown) {
        list << bin[0] << "\n";
        filled += bin[0] > 0.0f;
    }
    EXPECT_GT(filled, 10) << "the heart's points read many values";
    const testsupport::ToolRun run = testsupport::RunPythonTool("histogram_entropy.py", "", list.str());
    // The output is parsed as a number below, so a failed script has to end the test here.
    ASSERT_EQ(run.exitCode, 0);
    // The title's number against numpy's in double precision: the entropy
    // is summed in single precision, good to a few units of the sixth
    // decimal over 256 bins.
    const String title = form->GetText();
    ASSERT_EQ(title.rfind("Entropy: ", 0), 0u) << title;
    // "Entropy: " has 9 characters; the rest of the title is the number.
    const double shownEntropy = std::stod(title.substr(9));
    const double numpyEntropy = std::stod(run.output);
    // An entropy above one bit needs more than two filled bins, so the two numbers cannot agree
    // just by both being near zero.
    EXPECT_GT(numpyEntropy, 1.0);
    // The title's rounding to six decimals takes up at most 5e-7 of this tolerance; the rest is
    // left for the single-precision sum.
    EXPECT_NEAR(shownEntropy, numpyEntropy, 5e-6);
}

TEST_F(AutoRegistrationFormTest, AStructureWithoutAMeshShowsZeroAndAnEmptyHistogram) {
    PutChest(false);
    AddSphereScan();
    // The element has to exist, so that the missing mesh is the case tested and not an unknown
    // uid.
    Element* meshless = Element::FindOrCreate(2000999);
    ASSERT_TRUE(meshless);
    form->SetStructureUids({2000999});
    form->Refresh();
    form->dropTexture->SelectValue("Head CT", false);
    form->dropAtlas->SelectValue("Registration Grid", false);
    // Four filled bins are put in first, so finding the histogram empty afterwards proves that the
    // click cleared it.
    form->entropyHistogram->SetData(Histogram(4, HistogramBin{1.0f, 0.0f, 0.0f, 0.0f}));
    Rows()[0]->click(Rows()[0]);
    EXPECT_EQ(form->GetText(), "Entropy: 0.000000");
    EXPECT_TRUE(form->entropyHistogram->GetData().empty());
}

// --- Rows ---

TEST_F(AutoRegistrationFormTest, ANegativeRowSelectsAndHidesItsElementAndMeasuresNothing) {
    PutChest(false);
    AddSphereScan();
    Element* custom = Element::FindOrCreate(-12);
    // The element starts visible, so the two checks after the click show a change and not the
    // initial state.
    Element::SetVisible(custom, {true, true, false});
    form->SetStructureUids({-12});
    form->Refresh();
    // A measure would replace this with an "Entropy: " title, so the text surviving shows that
    // none ran.
    form->SetTitle("Untouched");
    Rows()[0]->click(Rows()[0]);
    EXPECT_EQ(form->GetSelectedUid(), -12);
    EXPECT_FALSE(custom->shownLeft);
    EXPECT_FALSE(custom->shownRight);
    EXPECT_EQ(form->GetText(), "Untouched");
}

TEST_F(AutoRegistrationFormTest, TheFirstClickCreatesNoElementZero) {
    PutChest(false);
    AddSphereScan();
    // A new form's selected uid is 0, so a click that looked up the previous selection with
    // FindOrCreate would make an element 0. It must be absent beforehand for the last check to
    // mean anything.
    ASSERT_EQ(Element::Find(0), nullptr);
    form->SetStructureUids({-12});
    form->Refresh();
    Rows()[0]->click(Rows()[0]);
    EXPECT_EQ(Element::Find(0), nullptr);
}

// --- Threads ---

TEST_F(AutoRegistrationFormTest, ClicksOffTheMainThreadPostTheirGLWork) {
    PutChest(false);
    AddSphereScan();
    // Joining at once means the click has returned before anything is checked, so what is still
    // undone is waiting in the queue and not racing with the test.
    std::thread([&] { form->buttonRefresh->click(form->buttonRefresh); }).join();
    // Nothing made yet: the grid waits for the render task.
    EXPECT_EQ(form->GetRegistrationGrid()->GetTextureId(), 0u);
    EXPECT_EQ(form->dropTexture->GetCount(), 0);
    const std::vector<String> waiting = RenderTaskQueue::WaitingNames();
    EXPECT_NE(std::find(waiting.begin(), waiting.end(), String(AutoRegistrationForm::RefreshTaskName)),
              waiting.end());
    // The queue is run on the test's own thread, where the GL calls of the posted work can be
    // made.
    RenderTaskQueue::RunAll();
    EXPECT_NE(form->GetRegistrationGrid()->GetTextureId(), 0u);
    EXPECT_EQ(form->dropTexture->GetCount(), 1);

    // A row click measures as a render task too.
    Element::FindOrCreate(2000999);
    // A structure without a mesh measures as exactly zero, which gives a known title to wait for.
    form->SetStructureUids({2000999});
    // Called on the main thread this takes effect at once, so the boxes and the row are ready for
    // the lines below.
    form->Refresh();
    form->dropTexture->SelectValue("Head CT", false);
    form->dropAtlas->SelectValue("Registration Grid", false);
    form->SetTitle("Waiting");
    const auto row = Rows()[0];
    std::thread([&] { row->click(row); }).join();
    // The click sets the selection itself, on the calling thread; only the measure and its title
    // wait for the render task.
    EXPECT_EQ(form->GetSelectedUid(), 2000999);
    EXPECT_EQ(form->GetText(), "Waiting");
    const std::vector<String> posted = RenderTaskQueue::WaitingNames();
    EXPECT_NE(std::find(posted.begin(), posted.end(), String(AutoRegistrationForm::CalculateTaskName)), posted.end());
    RenderTaskQueue::RunAll();
    EXPECT_EQ(form->GetText(), "Entropy: 0.000000");
}
