// The billboard form: importing picture files written by the test (placed
// 250 units wide at the template point of the world origin, the document
// written and read back by an independent XML reader; a second import keeps
// it; an empty path opens nothing; a file that is no picture is not placed
// but opens the form), the plane toggles as one radio group, the flips,
// the blend that writes no document, "Reset", the keys, and the wheel
// setting the user had, which closing the form gives back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/views/PlaneMatrices.h"
#include "foundation/paths/NativePath.h"
#include "gl/textures/TextureManager.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "support/LogCapture.h"
#include "support/PngWriter.h"
#include "support/PythonTool.h"
#include "tools/billboards/BillboardAlignForm.h"
#include "tools/billboards/BillboardAlignView.h"
#include "tools/support/ChestToolFixture.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

namespace {

namespace fs = std::filesystem;
using tooltest::ChestToolFixture;

bool MouseScroll() { return CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.EnableMouseScroll; }); }
// Changes the one field inside Update, so the other settings keep their values.
void SetMouseScroll(bool on) { CurrentSettings.Update([on](CurrentDrawSettings& s) { s.EnableMouseScroll = on; }); }
bool IsChecked(const std::shared_ptr<PictureToggleButton>& toggle) { return toggle->IsChecked(); }

// Opens the billboard form over the chest fixture, writes real picture files for it to import and
// reads back the documents it stores. Most tests compare three things: the element's placement,
// the state of the toggles and what the view shows.
class BillboardFormTest : public ChestToolFixture {
protected:
    void SetUp() override {
        ChestToolFixture::SetUp();
        // Starts with the wheel setting off, so that a form which forces it on can be noticed.
        SetMouseScroll(false);
        form = std::make_shared<BillboardAlignForm>("BillboardAlignForm", 144, 244, 512, 512);
        root->AddChild(form);
    }
    void TearDown() override {
        SetMouseScroll(false);
        form.reset();
        ChestToolFixture::TearDown();
    }

    // A w x h PNG below the working directory; the path as the program
    // writes paths, with backslashes.
    static String WritePicture(const std::string& name, int w, int h) {
        // Pixels are listed row by row, starting with row 0, in the order the loops below push
        // them.
        std::vector<testsupport::Rgba> pixels;
        // The colour ramps stay below 255: at width 1000 the last column gives 999 * 255 / 1000 =
        // 254, so the narrowing to a byte loses nothing. The alpha of 255 makes the picture
        // opaque.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back({std::uint8_t(x * 255 / w), std::uint8_t(y * 255 / h), 90, 255});
        const std::vector<std::uint8_t> png = testsupport::MakePng(w, h, pixels);
        const String path = WorkingDirectory + "\\" + name;
        // The backslash path is converted only for opening the file. The stream is a temporary, so
        // the file is flushed and closed at the end of this statement, before a test imports it.
        std::ofstream(ToNativePath(path), std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                  std::streamsize(png.size()));
        return path;
    }

    // The billboard documents written below the working directory.
    static std::vector<fs::path> Documents() {
        std::vector<fs::path> found;
        const fs::path folder = fs::path(std::string(WorkingDirectory)) / "Alignments";
        // Iterating a folder that does not exist would throw, and before the first document is
        // written it may well be missing. That case counts as no documents.
        if (fs::exists(folder))
            for (const fs::directory_entry& entry : fs::directory_iterator(folder)) found.push_back(entry.path());
        // The order of a directory iteration is unspecified, so the tests first check that there
        // is exactly one entry before they use index 0.
        return found;
    }

    // The root's attributes as Python's xml.etree reads them.
    static std::map<std::string, std::string> ReadDocument(const fs::path& path) {
        // A separate program does the parsing, so a mistake in the program's own XML code cannot
        // cancel itself out between writing and reading.
        const testsupport::ToolRun run = testsupport::RunPythonTool("xml_outline.py", "'" + path.string() + "'");
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        // After a failed run the map may be empty, and at() in the tests then throws.
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::map<std::string, std::string> attributes;
        std::istringstream lines(run.output);
        std::string line;
        while (std::getline(lines, line)) {
            // Searching backwards from position 0 can match only at the start, so this keeps just
            // the lines that begin with the root's name.
            if (line.rfind("Billboard", 0) != 0) continue;
            // Skips the 9 letters of "Billboard", leaving the attributes separated by blanks.
            std::istringstream words(line.substr(9));
            std::string word;
            while (words >> word) {
                // The first equals sign divides name from value: Tilt=0.000000 is stored as "Tilt"
                // with "0.000000". Pairs of numbers are joined by a backslash, so they hold no
                // blank that would split them.
                const std::size_t equals = word.find('=');
                attributes[word.substr(0, equals)] = word.substr(equals + 1);
            }
        }
        return attributes;
    }

    // The element the view shows after an import.
    Element* Imported() const { return form->viewAlign->GetElement(); }

    // Sends the toggle a left click with default mouse arguments, so its own handling of the state
    // runs as well as the form's reaction.
    static void Click(const std::shared_ptr<PictureToggleButton>& toggle) {
        MouseEventArgs e;
        toggle->OnLeftClick(e);
    }

    std::shared_ptr<BillboardAlignForm> form;
};

TEST_F(BillboardFormTest, AThousandPixelPictureIsPlacedAQuarterUnitPerPixelAtTheOriginsTemplatePoint) {
    const std::shared_ptr<BodyArea> area = PutChest(false);
    // The shift makes sure that the world origin does not fall on the template's origin, where the
    // expected offset could be confused with an element's default of zero.
    area->SetTemplateTransform(glm::dmat4(1.0), glm::dvec4(5.0, 6.0, -7.0, 1.0), glm::dvec4(1.0));
    const String path = WritePicture("pic.png", 1000, 20);
    // Width decides the scale: 250 units / 1000 pixels = 0.25 per pixel, used for both axes, so
    // the 20 pixels of height become 5 units.
    form->ImportImage(path);

    Element* element = Imported();
    ASSERT_NE(element, nullptr);
    // The name is the path without the working directory, and it keeps the leading backslash.
    EXPECT_EQ(element->GetName(), "\\pic.png");
    EXPECT_LT(element->GetUid(), 0) << "a custom element";
    const BillboardPlacement p = ReadPlacement(element);
    EXPECT_EQ(p.scale, glm::dvec2(0.25, 0.25));
    EXPECT_EQ(p.orientation, AxialPlaneMatrix);
    EXPECT_EQ(p.tilt, 0.0);
    EXPECT_EQ(p.rotation, 0.0);
    const glm::dvec3 origin(area->WorldToTemplate(glm::dvec4(0, 0, 0, 1)));
    EXPECT_EQ(p.offset, origin);
    EXPECT_TRUE(element->shownLeft && element->shownRight);
    // The import must also file the element with the body area, as the newest entry below the
    // custom parent.
    EXPECT_EQ(area->GetBodyAreaTools().GetElements().at(Element::CustomParentUid).back(), element);
    EXPECT_FALSE(form->IsHidden());
    EXPECT_TRUE(IsChecked(form->toggleAxial));

    const std::vector<fs::path> documents = Documents();
    ASSERT_EQ(documents.size(), 1u);
    const std::map<std::string, std::string> read = ReadDocument(documents[0]);
    // Numbers are written with six decimals, and the two components are separated by a backslash.
    EXPECT_EQ(read.at("Scale"), "0.250000\\0.250000");
    EXPECT_EQ(read.at("Offset"), String::Format("%f\\%f\\%f", origin.x, origin.y, origin.z));
    EXPECT_EQ(read.at("Tilt"), "0.000000");
    EXPECT_EQ(read.at("Rotation"), "0.000000");
}

// The first import gives 250 / 400 = 0.625 on both axes. A drag then widens the picture, and the
// second import must find the changed scale and not compute 0.625 again.
TEST_F(BillboardFormTest, ASecondImportOfThePictureKeepsItsStoredPlacement) {
    PutChest(false);
    const String path = WritePicture("again.png", 400, 100);
    form->ImportImage(path);
    Element* first = Imported();
    // The right handle is made the control under the mouse for the length of the drag and released
    // after it, since this state is shared by all controls.
    Control::SetMouseOver(form->viewAlign->resizeRight);
    MouseEventArgs e;
    e.dx = 150;
    form->viewAlign->resizeRight->OnLeftDrag(e);
    Control::SetMouseOver(nullptr);
    // Dragging by 150 adds 0.5 to the horizontal scale, 0.625 + 0.5 = 1.125. The vertical scale
    // stays at 0.625, as checked further down.
    EXPECT_DOUBLE_EQ(ReadPlacement(first).scale.x, 0.625 + 0.5);

    form->ImportImage(path);
    Element* second = Imported();
    // Because the second element is a new one, its scale cannot have been carried over in the
    // element; it has to come from what was stored for the picture.
    ASSERT_NE(second, first) << "every import makes its own element";
    EXPECT_DOUBLE_EQ(ReadPlacement(second).scale.x, 1.125);
    EXPECT_DOUBLE_EQ(ReadPlacement(second).scale.y, 0.625);
}

TEST_F(BillboardFormTest, AnEmptyPathOpensNothing) {
    PutChest(false);
    form->ImportImage("");
    EXPECT_TRUE(form->IsHidden());
    EXPECT_EQ(Imported(), nullptr);
    // No element, no visible form and no document: the import stops before any of its steps leaves
    // a trace.
    EXPECT_TRUE(Documents().empty());
}

// A file that is no picture gives a picture width of 0: the placement would
// divide by it.
TEST_F(BillboardFormTest, AFileThatIsNoPictureIsNotPlacedButOpensTheForm) {
    const std::shared_ptr<BodyArea> area = PutChest(false);
    const String path = WorkingDirectory + "\\notes.png";
    std::ofstream(ToNativePath(path)) << "not a picture\n";
    // The capture has to exist before the import, whose message it is meant to catch.
    testsupport::LogCapture log;
    form->ImportImage(path);
    Element* element = Imported();
    ASSERT_NE(element, nullptr);
    EXPECT_FALSE(form->IsHidden());
    // An element is still made and shown, but without a width the scale 250 / width has no value,
    // so the placement is left untouched and no document is written.
    const BillboardPlacement p = ReadPlacement(element);
    EXPECT_EQ(p.scale, glm::dvec2(1.0, 1.0)) << "nothing placed: the element's own defaults";
    EXPECT_EQ(p.offset, glm::dvec3(0.0));
    EXPECT_TRUE(log.HasMessage("BillboardAlignForm::ImportImage: " + path + " has no width; not placed"));
    EXPECT_TRUE(Documents().empty());

    // A second capture, so that the message looked for after "Reset" cannot be one from the
    // import.
    testsupport::LogCapture resetLog;
    form->buttonReset->PerformClick();
    EXPECT_EQ(ReadPlacement(element).scale, glm::dvec2(1.0, 1.0));
    EXPECT_EQ(ReadPlacement(element).offset, glm::dvec3(0.0)) << "not moved to the template's centre";
    EXPECT_TRUE(resetLog.HasMessage("BillboardAlignForm::OnReset: the picture has no width; not reset"));
}

TEST_F(BillboardFormTest, WithoutABodyAreaTheImportPlacesNothingButOpensTheForm) {
    const String path = WritePicture("alone.png", 100, 100);
    form->ImportImage(path);
    ASSERT_NE(Imported(), nullptr);
    EXPECT_FALSE(form->IsHidden());
    // With a body area, 100 pixels would have given a scale of 250 / 100 = 2.5.
    EXPECT_EQ(ReadPlacement(Imported()).scale, glm::dvec2(1.0, 1.0)) << "not 250 units wide";
    EXPECT_EQ(ReadPlacement(Imported()).offset, glm::dvec3(0.0));
}

// Opens the form on a fresh billboard of a picture with this placement.
Element* OpenOn(BillboardAlignForm& form, const BillboardPlacement& p) {
    Element* element = Element::CreateCustom("Toggle case");
    // The placement goes in before the form opens, because opening is when the form sets its
    // toggles from the element.
    ApplyPlacement(element, p);
    form.OpenForElement(element);
    return element;
}

TEST_F(BillboardFormTest, CoronalWhileSagittalIsOnUnchecksSagittalAndZeroesTheTilt) {
    BillboardPlacement p;
    p.orientation = SagittalPlaneMatrix;
    p.offset = {1, 2, 3};
    // Each value differs from its default, and one scale is negative, so a placement that was
    // rebuilt instead of kept would show below.
    p.scale = {0.5, -0.25};
    p.rotation = 12;
    Element* element = OpenOn(*form, p);
    EXPECT_TRUE(IsChecked(form->toggleSagittal));
    EXPECT_FALSE(IsChecked(form->toggleAxial));
    // Tilts the picture first, so that the zero after the change of plane is a real change.
    form->OnTiltChanged(20.0f);
    EXPECT_EQ(ReadPlacement(element).tilt, 20.0);

    Click(form->toggleCoronal);
    EXPECT_FALSE(IsChecked(form->toggleSagittal));
    EXPECT_TRUE(IsChecked(form->toggleCoronal));
    EXPECT_FALSE(IsChecked(form->toggleAxial));
    const BillboardPlacement now = ReadPlacement(element);
    EXPECT_EQ(now.orientation, CoronalPlaneMatrix);
    EXPECT_EQ(now.tilt, 0.0);
    EXPECT_EQ(form->GetTilt(), 0.0f);
    // Offset, scale and rotation survive the change of plane; only the orientation and the tilt
    // are replaced.
    EXPECT_EQ(now.offset, p.offset);
    EXPECT_EQ(now.scale, p.scale);
    EXPECT_EQ(now.rotation, p.rotation);
    EXPECT_EQ(form->viewAlign->GetOrientation(), CoronalPlaneMatrix);
    // The view's two flags depend on the plane: coronal sets flip alone, sagittal sets flip and
    // negateNormal, and axial sets neither.
    EXPECT_TRUE(form->viewAlign->flip);
    EXPECT_FALSE(form->viewAlign->negateNormal);
    EXPECT_EQ(form->viewAlign->GetPlacement().orientation, CoronalPlaneMatrix) << "the view follows the element";
}

TEST_F(BillboardFormTest, ACheckedPlaneStaysCheckedAndAxialTakesOverFromSagittal) {
    BillboardPlacement p;
    // A default placement is axial, so the axial toggle is on from the start.
    Element* element = OpenOn(*form, p);
    EXPECT_TRUE(IsChecked(form->toggleAxial));
    // A plain toggle would switch off here. In the group one plane has to remain chosen, so a
    // click on the checked one changes neither it nor the element.
    Click(form->toggleAxial);
    EXPECT_TRUE(IsChecked(form->toggleAxial));
    EXPECT_EQ(ReadPlacement(element).orientation, AxialPlaneMatrix);

    Click(form->toggleSagittal);
    EXPECT_FALSE(IsChecked(form->toggleAxial));
    EXPECT_EQ(ReadPlacement(element).orientation, SagittalPlaneMatrix);
    EXPECT_TRUE(form->viewAlign->flip);
    EXPECT_TRUE(form->viewAlign->negateNormal);
    Click(form->toggleSagittal);
    EXPECT_TRUE(IsChecked(form->toggleSagittal)) << "clicking the checked plane keeps it";
    EXPECT_EQ(ReadPlacement(element).orientation, SagittalPlaneMatrix);

    Click(form->toggleAxial);
    EXPECT_TRUE(IsChecked(form->toggleAxial));
    EXPECT_FALSE(IsChecked(form->toggleSagittal));
    EXPECT_EQ(ReadPlacement(element).orientation, AxialPlaneMatrix);
    EXPECT_FALSE(form->viewAlign->flip);
    EXPECT_FALSE(form->viewAlign->negateNormal);
}

// The form recognises a plane by its matrix. When none matches, it must leave the toggles as they
// were and must not force the element into a plane.
TEST_F(BillboardFormTest, AnOrientationOfNoPlaneLeavesTheTogglesAndTheTilt) {
    // Opening a coronal element first gives the toggles a known state other than axial, so that
    // leaving them alone can be told from falling back to axial.
    OpenOn(*form, BillboardPlacement{CoronalPlaneMatrix, {}, {1, 1}, 0, 0});
    BillboardPlacement p;
    // GLM takes the values column by column: x goes to y and y to -x, a quarter turn about z.
    p.orientation = glm::dmat4(0.0, 1.0, 0.0, 0.0, -1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    p.tilt = 30;
    Element* element = OpenOn(*form, p);
    EXPECT_TRUE(IsChecked(form->toggleCoronal));
    EXPECT_FALSE(IsChecked(form->toggleAxial));
    EXPECT_FALSE(IsChecked(form->toggleSagittal));
    // The tilt is zeroed when a plane is chosen, and none is chosen here, so 30 stays.
    EXPECT_EQ(ReadPlacement(element).tilt, 30.0);
    EXPECT_EQ(ReadPlacement(element).orientation, p.orientation);
}

TEST_F(BillboardFormTest, WithoutAnElementTheTogglesChangeNothingButTheirState) {
    form->OpenForElement(nullptr);
    EXPECT_FALSE(form->IsHidden());
    EXPECT_EQ(form->viewAlign->GetElement(), nullptr);
    Click(form->toggleSagittal);
    EXPECT_TRUE(IsChecked(form->toggleSagittal)) << "the click's own state";
    // With no element to change, the choice goes no further than the toggle, and the view keeps
    // its axial orientation.
    EXPECT_EQ(form->viewAlign->GetOrientation(), AxialPlaneMatrix);
}

TEST_F(BillboardFormTest, TheFlipsSetTheSignsOfTheScaleAndFollowAnOpenedElement) {
    BillboardPlacement p;
    // A negative component means mirrored along that axis, so the opened element must check the
    // horizontal flip and leave the vertical one off.
    p.scale = {-0.5, 0.25};
    Element* element = OpenOn(*form, p);
    EXPECT_TRUE(IsChecked(form->toggleFlipHorizontal));
    EXPECT_FALSE(IsChecked(form->toggleFlipVertical));
    // A flip changes only the sign: 0.25 becomes -0.25 here, and the next click turns -0.5 into
    // 0.5.
    Click(form->toggleFlipVertical);
    EXPECT_EQ(ReadPlacement(element).scale, glm::dvec2(-0.5, -0.25));
    Click(form->toggleFlipHorizontal);
    EXPECT_EQ(ReadPlacement(element).scale, glm::dvec2(0.5, -0.25));
    EXPECT_EQ(form->viewAlign->GetPlacement().scale, glm::dvec2(0.5, -0.25));
}

TEST_F(BillboardFormTest, TheBlendReachesTheElementButNoDocument) {
    PutChest(false);
    form->ImportImage(WritePicture("blend.png", 200, 50));
    Element* element = Imported();
    const std::vector<fs::path> documents = Documents();
    ASSERT_EQ(documents.size(), 1u);
    // Both the time and the stored opacity are compared. File times can be coarse, so a quick
    // rewrite might keep the same time, but it would still change the value.
    const fs::file_time_type written = fs::last_write_time(documents[0]);
    const std::string before = ReadDocument(documents[0]).at("Opacity");

    form->sliderOpacity->SetPosition(0.25f, true);
    // Compared as float because the slider's position is one.
    EXPECT_FLOAT_EQ(float(element->GetBillboard().opacity), 0.25f);
    EXPECT_EQ(fs::last_write_time(documents[0]), written);
    EXPECT_EQ(ReadDocument(documents[0]).at("Opacity"), before);
}

TEST_F(BillboardFormTest, ResetPlacesThePicture250UnitsWideAtTheTemplatesCentreAxially) {
    const std::shared_ptr<BodyArea> area = PutChest(false);
    form->ImportImage(WritePicture("reset.png", 500, 100));
    Element* element = Imported();
    // Moves the plane and the tilt away from what "Reset" gives, so both have to be set back.
    Click(form->toggleCoronal);
    form->OnTiltChanged(10.0f);
    form->buttonReset->PerformClick();
    const BillboardPlacement p = ReadPlacement(element);
    // 250 / 500 pixels = 0.5 on both axes.
    EXPECT_EQ(p.scale, glm::dvec2(0.5, 0.5));
    // Half the grid's extent is the centre of the template, unlike an import, which places the
    // picture at the world origin.
    EXPECT_EQ(p.offset, area->GetGrid().extent / 2.0);
    EXPECT_EQ(p.orientation, AxialPlaneMatrix);
    EXPECT_EQ(p.tilt, 0.0);
    EXPECT_EQ(p.rotation, 0.0);
    EXPECT_TRUE(IsChecked(form->toggleAxial));
    EXPECT_FALSE(IsChecked(form->toggleCoronal));
}

TEST_F(BillboardFormTest, EscapePressesTheCloseBoxAndEveryKeyIsHandled) {
    form->OpenForElement(nullptr);
    EXPECT_TRUE(form->OnKey('A'));
    EXPECT_FALSE(form->IsHidden());
    // 27 is the plain Escape code, which is handled but does not close. The form closes on 283 =
    // 256 + 27, and any other key, such as A above, is taken without effect.
    EXPECT_TRUE(form->OnKey(27));
    EXPECT_FALSE(form->IsHidden()) << "only 256 + 27";
    EXPECT_TRUE(form->OnKey(283));
    EXPECT_TRUE(form->IsHidden());
}

TEST_F(BillboardFormTest, ShowSwitchesTheAlignmentModesOffWithoutShowingTheForm) {
    // All three modes are switched on first, so that each one has something to lose when Show
    // runs.
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.AlignMode = true;
        s.AlignTextureMode = true;
        s.PanMode = true;
    });
    form->Show(true);
    EXPECT_TRUE(form->IsHidden());
    // Show also forces the wheel setting on, although the form itself stays hidden.
    EXPECT_TRUE(MouseScroll());
    CurrentSettings.Read([](const CurrentDrawSettings& s) {
        EXPECT_FALSE(s.AlignMode || s.AlignTextureMode || s.PanMode);
        // Read passes on what its callable returns, as MouseScroll relies on; the 0 here is not
        // used.
        return 0;
    });
    form->Hide();
    // Hide gives back the setting from before Show, which was off, even though the form was never
    // visible.
    EXPECT_FALSE(MouseScroll());
}

// The wheel setting before the first opening, and how often the form is opened before it is closed
// once.
struct ScrollCase {
    std::string name;
    bool userSetting;
    int opens;
};
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class MouseScrollRestore : public BillboardFormTest, public ::testing::WithParamInterface<ScrollCase> {};

// Opening through an import or the structure menu forces the wheel's slice
// stepping on; closing gives back what the user had, also after several
// opens.
TEST_P(MouseScrollRestore, ClosingGivesBackTheUsersWheelSetting) {
    const ScrollCase& c = GetParam();
    SetMouseScroll(c.userSetting);
    // A second opening finds the setting already forced on and must not take that for the user's
    // choice. With the setting off and two openings, saving each time would give back on instead
    // of off.
    for (int i = 0; i < c.opens; ++i) {
        form->OpenForElement(nullptr);
        EXPECT_TRUE(MouseScroll());
    }
    form->closeBox->PerformClick();
    EXPECT_TRUE(form->IsHidden());
    EXPECT_EQ(MouseScroll(), c.userSetting);
    // The saved value is used up by the first close, so hiding again must leave the setting alone.
    form->Hide();
    EXPECT_EQ(MouseScroll(), c.userSetting) << "a second close gives back nothing";
}

// Both settings are run with one and with two openings. The cases that start with off show the
// restoring most clearly, since there the forced value differs from the user's.
INSTANTIATE_TEST_SUITE_P(Opens, MouseScrollRestore,
                         ::testing::Values(ScrollCase{"OnOnce", true, 1}, ScrollCase{"OffOnce", false, 1},
                                           ScrollCase{"OnTwice", true, 2}, ScrollCase{"OffTwice", false, 2}),
                         [](const ::testing::TestParamInfo<ScrollCase>& info) { return info.param.name; });

}  // namespace
