// The information form as a user works with it, in the program itself on
// the default dataset's Head and Neck opened through its "Tumour" site: the
// form comes up with the body area's structure tree (brought in over its
// tab); a click on a group's arrow turns the arrow from right to down and
// brings the group's rows in below it (icon and rows read back); ticking a
// row's left box draws its structure in the scene (pixel probe); two ticked
// structures are saved through the save form (the dialog answered by
// script), Clear takes them away, a second click closes the group, and Load
// with Replace draws the two again and opens the group as it was saved.
// Each step is saved as a screenshot. Runs on an X server of its own, like the other tests that
// click through the X server.
#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using apptest::ChangedPixels;
using apptest::Picture;
using apptest::RunningProgram;

const std::string kForm = "Doc.InfoForm";
const std::string kRow = kForm + ".TumorScroll.InfoList.HierarchyItemControl";

// One tree row as the control map lists its cells, window pixels.
struct Row {
    testsupport::ControlRectangle row, left, arrow, label;
};

testsupport::ControlRectangle ReadRectangle(std::istringstream& in) {
    testsupport::ControlRectangle r;
    in >> r.left >> r.top >> r.width >> r.height;
    return r;
}

// The rows shown, top first. Every row has the same path; the cells of a
// row follow it in the map.
std::vector<Row> ReadRows(const fs::path& map) {
    std::ifstream in(map);
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string path = line.substr(0, tab);
        std::istringstream numbers(line.substr(tab + 1));
        if (path == kRow) {
            rows.push_back({ReadRectangle(numbers), {}});
        } else if (!rows.empty() && path.rfind(kRow + ".", 0) == 0) {
            const std::string cell = path.substr(path.rfind('.') + 1);
            if (cell == "LeftCheck") rows.back().left = ReadRectangle(numbers);
            if (cell == "ChildArrow") rows.back().arrow = ReadRectangle(numbers);
            if (cell == "LabelText") rows.back().label = ReadRectangle(numbers);
        }
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.row.top < b.row.top; });
    return rows;
}

// Waits until the map lists a row count the test wants.
std::vector<Row> WaitForRows(const fs::path& map, const std::function<bool(std::size_t)>& wanted) {
    std::vector<Row> rows;
    for (int i = 0; i < 100 * testsupport::PatienceFactor(); ++i) {
        rows = ReadRows(map);
        if (wanted(rows.size())) return rows;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return rows;
}

// The first group among the top rows of the Head and Neck tree, as the
// default dataset's generator worked the tree out in its manifest: its
// place among those rows and how many rows it holds.
struct Group {
    std::size_t index = 0, children = 0;
};

std::optional<Group> FirstHeadAndNeckGroup() {
    using Path = boost::property_tree::ptree::path_type;
    boost::property_tree::ptree manifest;
    boost::property_tree::read_json(std::string(VELKORA_PHANTOM_DEFAULT_DIR) + "/phantom-manifest.json", manifest);
    // Hierarchies.dat lists the body areas' roots, area 1 (Head and Neck) first.
    const std::string root = manifest.get_child(Path("files/Hierarchies.dat/roots", '/')).front().second.data();
    const boost::property_tree::ptree& tree = manifest.get_child(Path("files/Hierarchies.ykd/loaded/tree", '/'));
    std::size_t index = 0;
    for (const auto& [unnamed, child] : tree.get_child(Path(root + "/children", '/'))) {
        const std::size_t children = tree.get_child(Path(child.data() + "/children", '/')).size();
        if (children > 0) return Group{index, children};
        ++index;
    }
    return std::nullopt;
}

// Which way a group's arrow icon points, read from its green pixels in the
// upper half of its cell: the collapsed icon, pointing right, widens
// downwards to its tip at the middle; the expanded one, pointing down,
// narrows. The connector line the cell draws under an expanded group runs
// in the lower half only.
enum class Pointing { Right, Down, Unclear };

Pointing ArrowPointing(const Picture& picture, const testsupport::ControlRectangle& arrow) {
    std::vector<int> widths;  // of the rows with green pixels, top first
    for (int y = arrow.top; y < arrow.top + arrow.height / 2; ++y) {
        int green = 0;
        for (int x = arrow.left; x < arrow.left + arrow.width; ++x) {
            const testsupport::Rgba p = picture.At(x, y);
            if (p.g > p.r + 60 && p.g > p.b + 60) ++green;
        }
        if (green > 0) widths.push_back(green);
    }
    if (widths.size() < 2) return Pointing::Unclear;
    if (widths.back() > widths.front() + 1) return Pointing::Right;
    if (widths.front() > widths.back() + 1) return Pointing::Down;
    return Pointing::Unclear;
}

void PrintTo(Pointing p, std::ostream* out) {
    *out << (p == Pointing::Right ? "right" : p == Pointing::Down ? "down" : "unclear");
}

// Pixels of the rectangle bright in some channel: a name written in white,
// link blue or its structure's colour on the form's dark grey.
int WrittenPixels(const Picture& picture, const testsupport::ControlRectangle& r) {
    int written = 0;
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x) {
            const testsupport::Rgba p = picture.At(x, y);
            if (std::max({p.r, p.g, p.b}) >= 150) ++written;
        }
    return written;
}

// The scene, left of the forms.
int ChangedScenePixels(const Picture& a, const Picture& b) { return ChangedPixels(a, b, {0, 100, 1000, 900}); }

// Where the mouse rests for a shot: on the form beside its buttons, so it
// stays in and no row is hovered (hovering highlights).
int restX = 1000, restY = 60;
// A point on the form's tab while it is slid away (inside it while it is
// in): the mouse there brings it back.
int tabX = 1900, tabY = 300;

// The mouse over the tab, then at rest on the form.
void BringIn(RunningProgram& program) {
    program.MoveTo(tabX, tabY);
    program.MoveTo(tabX + 1, tabY + 1);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(2)));
    program.MoveTo(restX, restY);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::milliseconds(500)));
}

std::optional<Picture> Shot(RunningProgram& program, const std::string& name) {
    program.MoveTo(restX, restY);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(2)));
    std::optional<Picture> shot = apptest::TakeScreenshot(program);
    if (shot) apptest::SavePng(name, shot->width, shot->height, shot->pixels);
    return shot;
}

// Brings the form in until it is wholly on screen; false when it never came.
bool WhollyIn(RunningProgram& program) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        BringIn(program);
        const std::optional<testsupport::ControlRectangle> in = program.Rectangle(kForm);
        if (in && in->left + in->width <= apptest::kProgramWidth) return true;
    }
    return false;
}

// Clicks a control of the form once the form is wholly in.
bool ClickOnForm(RunningProgram& program, const std::string& path) {
    return WhollyIn(program) && program.Click(path);
}

void Dismiss(RunningProgram& program) {
    // The save and load forms tell how it went.
    EXPECT_TRUE(program.Click("Doc.MessageBox.Button_OK")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.MessageBox", false));
}

}  // namespace

TEST(InformationFormEndToEnd, TreeTickSaveClearAndReplaceOnHeadAndNeck) {
    const fs::path saved = fs::current_path() / "information-form" / "Views" / "two structures.info";
    RunningProgram program("information-form",
                           {std::string("VELKORA_FILE_DIALOG_ANSWERS=") + saved.string() + "\n" + saved.string()},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartHeadAndNeckTumourOnTheLeft(program);
    if (::testing::Test::HasFatalFailure()) return;

    // The form with the body area's tree; docked at the right edge, it
    // slides away once the mouse rests on other controls, and back in when
    // the mouse comes over its tab.
    ASSERT_TRUE(program.WaitForControl(kForm + ".ButtonClear")) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(3)));
    const std::optional<testsupport::ControlRectangle> docked = program.Rectangle(kForm);
    ASSERT_TRUE(docked);
    tabX = std::min(docked->left, apptest::kProgramWidth) - 8;
    tabY = docked->top + 200;
    program.MoveTo(tabX - 40, tabY);
    program.MoveTo(tabX, tabY);
    program.MoveTo(tabX + 1, tabY + 1);
    // Slower under load: the rest point is taken once the form is wholly in.
    if (const std::optional<testsupport::ControlRectangle> in =
            apptest::WaitForRectangle(program, kForm, [](const testsupport::ControlRectangle& r) {
                return r.left + r.width <= apptest::kProgramWidth;
            })) {
        restX = in->left + in->width - 40;
        restY = in->top + 30;
    }
    ASSERT_TRUE(WhollyIn(program));
    const fs::path map = program.Folder() / "controls.txt";
    std::vector<Row> rows = WaitForRows(map, [](std::size_t n) { return n > 1; });
    ASSERT_GT(rows.size(), 1u) << program.LogTail();
    const std::optional<Picture> tree = Shot(program, "end-to-end-information-form-tree.png");
    ASSERT_TRUE(tree);
    const std::optional<testsupport::ControlRectangle> form = program.Rectangle(kForm);
    ASSERT_TRUE(form);
    EXPECT_LT(form->left + form->width, apptest::kProgramWidth + 1) << "the form is on screen";

    // A group comes up collapsed, its arrow pointing right; a click on the
    // arrow expands it: the arrow points down and the group's rows come in
    // right below it, indented, each with its name.
    const std::optional<Group> group = FirstHeadAndNeckGroup();
    ASSERT_TRUE(group) << "the default dataset's Head and Neck tree has a group";
    ASSERT_LT(group->index, rows.size());
    const Row groupRow = rows[group->index];
    EXPECT_EQ(ArrowPointing(*tree, groupRow.arrow), Pointing::Right);
    ASSERT_TRUE(WhollyIn(program));
    program.ClickAt(groupRow.arrow.left + groupRow.arrow.width / 2, groupRow.arrow.top + groupRow.arrow.height / 2);
    const std::size_t collapsedRows = rows.size();
    const std::vector<Row> expanded =
        WaitForRows(map, [&](std::size_t n) { return n == collapsedRows + group->children; });
    ASSERT_EQ(expanded.size(), collapsedRows + group->children) << program.LogTail();
    const std::optional<Picture> open = Shot(program, "end-to-end-information-form-group-expanded.png");
    ASSERT_TRUE(open);
    EXPECT_EQ(expanded[group->index].row.top, groupRow.row.top) << "the group's row stays where it was";
    EXPECT_EQ(ArrowPointing(*open, expanded[group->index].arrow), Pointing::Down);
    EXPECT_GT(ChangedPixels(*tree, *open, groupRow.arrow), 10) << "the arrow is drawn anew";
    for (std::size_t i = 1; i <= group->children; ++i) {
        const Row& child = expanded[group->index + i];
        EXPECT_GT(child.label.left, groupRow.label.left) << "row " << i << " of the group is indented";
        EXPECT_GT(WrittenPixels(*open, child.label), 20) << "row " << i << " of the group has its name written";
    }
    EXPECT_GT(ChangedPixels(*tree, *open, expanded[group->index + 1].label), 20) << "a new row where the next was";

    // Clear: no structure of the tree is drawn; the group stays open.
    ASSERT_TRUE(ClickOnForm(program, kForm + ".ButtonClear")) << program.LogTail();
    const std::optional<Picture> cleared = Shot(program, "end-to-end-information-form-cleared.png");
    ASSERT_TRUE(cleared);
    EXPECT_EQ(ReadRows(map).size(), collapsedRows + group->children);

    // Tick the left boxes of the first two rows.
    const Row first = rows[0], second = rows[1];
    ASSERT_TRUE(WhollyIn(program));
    program.ClickAt(first.left.left + first.left.width / 2, first.left.top + first.left.height / 2);
    const std::optional<Picture> one = Shot(program, "end-to-end-information-form-one-ticked.png");
    ASSERT_TRUE(one);
    const int oneDrawn = ChangedScenePixels(*cleared, *one);
    EXPECT_GT(oneDrawn, 200) << "the ticked structure is drawn";
    ASSERT_TRUE(WhollyIn(program));
    program.ClickAt(second.left.left + second.left.width / 2, second.left.top + second.left.height / 2);
    const std::optional<Picture> two = Shot(program, "end-to-end-information-form-two-ticked.png");
    ASSERT_TRUE(two);
    const int twoDrawn = ChangedScenePixels(*cleared, *two);
    EXPECT_GE(twoDrawn, oneDrawn);
    EXPECT_GT(ChangedPixels(*cleared, *two, second.left), 4) << "the second box is ticked";

    // Save through the save form.
    ASSERT_TRUE(ClickOnForm(program, kForm + ".SaveButton")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.SaveForm.ButtonSave")) << program.LogTail();
    Dismiss(program);
    ASSERT_TRUE(fs::exists(saved)) << program.LogTail();
    BringIn(program);

    // Clear: they go.
    ASSERT_TRUE(ClickOnForm(program, kForm + ".ButtonClear")) << program.LogTail();
    const std::optional<Picture> gone = Shot(program, "end-to-end-information-form-cleared-again.png");
    ASSERT_TRUE(gone);
    EXPECT_LT(ChangedScenePixels(*cleared, *gone), twoDrawn / 10) << "Clear takes them away";
    EXPECT_LE(ChangedPixels(*cleared, *gone, second.left), 2) << "and unticks the boxes";

    // A second click on the arrow closes the group: the arrow points right
    // again and the group's rows go.
    ASSERT_TRUE(WhollyIn(program));
    program.ClickAt(groupRow.arrow.left + groupRow.arrow.width / 2, groupRow.arrow.top + groupRow.arrow.height / 2);
    ASSERT_EQ(WaitForRows(map, [&](std::size_t n) { return n == collapsedRows; }).size(), collapsedRows)
        << program.LogTail();
    const std::optional<Picture> closed = Shot(program, "end-to-end-information-form-group-collapsed.png");
    ASSERT_TRUE(closed);
    EXPECT_EQ(ArrowPointing(*closed, groupRow.arrow), Pointing::Right);

    // Load with Replace: both are drawn again, and the group, open when
    // the document was saved, opens again.
    BringIn(program);
    ASSERT_TRUE(ClickOnForm(program, kForm + ".ButtonLoad")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.LoadForm.ButtonLoadReplace")) << program.LogTail();
    Dismiss(program);
    ASSERT_TRUE(WhollyIn(program));
    EXPECT_EQ(WaitForRows(map, [&](std::size_t n) { return n == collapsedRows + group->children; }).size(),
              collapsedRows + group->children);
    const std::optional<Picture> replaced = Shot(program, "end-to-end-information-form-replaced.png");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(ArrowPointing(*replaced, groupRow.arrow), Pointing::Down);
    EXPECT_GT(ChangedScenePixels(*cleared, *replaced), twoDrawn * 8 / 10) << "the two are drawn again";
    EXPECT_LT(ChangedScenePixels(*two, *replaced), twoDrawn / 5) << "as they were saved";
}
