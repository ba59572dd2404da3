// Billboard alignment as a user reaches it in the program itself: after the
// agreement and the default dataset's chest, the patient browser's "Image"
// tab lists a picture, its import button with "Body Area in 3D" opens the
// billboard form centred on the window, drawn there (the screenshot differs
// inside its rectangle once its close box closed it), the import writes the
// picture's billboard document, and a drag in the form's view and one on its
// "ResizeRight" handle rewrite it.
// Runs on an X server of its own, like the other tests that click through the X server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;

const std::string kBrowser = "Doc.PACSPreviewForm";
const std::string kForm = "Doc.BillboardAlignForm";

fs::path WritePictureFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::vector<testsupport::Rgba> pixels(std::size_t(128 * 64), testsupport::Rgba{230, 160, 30, 255});
    const std::vector<std::uint8_t> bytes = testsupport::MakePng(128, 64, pixels);
    std::ofstream(folder / "billboard.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return folder;
}

// The text of the one billboard document in the program's "Alignments"
// folder; empty while there is none.
std::string BillboardDocument(const RunningProgram& program) {
    const fs::path folder = program.Folder() / "Alignments";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Billboard.", 0) != 0 || entry.path().extension() != ".xml") continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    return {};
}

// The value of the document's attribute; empty without one.
std::string AttributeOf(const std::string& document, const std::string& name) {
    const std::string opening = " " + name + "=\"";
    const std::size_t start = document.find(opening);
    if (start == std::string::npos) return {};
    const std::size_t from = start + opening.size();
    const std::size_t end = document.find('"', from);
    return end == std::string::npos ? std::string() : document.substr(from, end - from);
}

std::string ScaleOf(const std::string& document) { return AttributeOf(document, "Scale"); }

// Polls for the document's scale until `done` holds it; the last seen.
template <typename Done>
std::string WaitForScale(const RunningProgram& program, Done done) {
    std::string scale;
    const auto end = testsupport::DeadlineAfter(std::chrono::seconds(30));
    while (std::chrono::steady_clock::now() < end) {
        scale = ScaleOf(BillboardDocument(program));
        if (done(scale)) return scale;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return scale;
}

// The value `read` gives once a drag has changed it from `before` and it
// has stopped changing: the program rewrites the document as the drag goes
// on, so the first changed value can be a step on the way.
template <typename Read>
std::string SettledChange(Read read, const std::string& before) {
    const auto end = testsupport::DeadlineAfter(std::chrono::seconds(30));
    std::string last = read();
    auto lastChange = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string now = read();
        if (now != last) {
            last = now;
            lastChange = std::chrono::steady_clock::now();
        } else if (!last.empty() && last != before &&
                   std::chrono::steady_clock::now() - lastChange >= testsupport::Stretched(std::chrono::seconds(1))) {
            return last;
        }
    }
    return last;
}

}  // namespace

TEST(BillboardEndToEnd, APictureImportedIntoTheBodyAreaOpensTheFormCentredAndADragRewritesItsDocument) {
    const fs::path pictures = WritePictureFolder(fs::current_path() / "billboard-pictures");
    RunningProgram program("billboard", {std::string("VELKORA_FILE_DIALOG_ANSWERS=") + pictures.string()},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;

    apptest::ReachToolBar(program);
    ASSERT_TRUE(apptest::ClickUntilShown(program, "Doc.SearchForm.PACSPreviewButton", kBrowser + ".ToggleImage")) << program.LogTail();
    ASSERT_TRUE(program.Click(kBrowser + ".ToggleImage")) << program.LogTail();
    ASSERT_TRUE(program.Click(kBrowser + ".ImageSelectionForm.LoadPatients")) << program.LogTail();
    const std::string import = apptest::WaitForShownPath(program, kBrowser + ".ImageSelectionForm.", ".ButtonImport");
    ASSERT_FALSE(import.empty()) << program.LogTail();
    // A click while the new thumbnail is still being set up is lost.
    ASSERT_TRUE(apptest::ClickUntilShown(program, import, "Doc.ImagePromptForm")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.ImagePromptForm.Button_0")) << program.LogTail();

    // Centred: 512 x 512 about the window's middle.
    ASSERT_TRUE(program.WaitForControl(kForm)) << program.LogTail();
    const auto form = apptest::WaitForRectangle(program, kForm, [](const testsupport::ControlRectangle& r) {
        return r.left == apptest::kProgramWidth / 2 - 256 && r.top == apptest::kProgramHeight / 2 - 256;
    });
    ASSERT_TRUE(form);
    EXPECT_EQ(form->left, apptest::kProgramWidth / 2 - 256);
    EXPECT_EQ(form->top, apptest::kProgramHeight / 2 - 256);
    EXPECT_EQ(form->width, 512);
    EXPECT_GE(form->height, 512) << "at least the row's height; the frame grows around its content";

    // The import placed the picture 250 units wide: 250 / 128 a pixel.
    const std::string placed = WaitForScale(program, [](const std::string& s) { return !s.empty(); });
    EXPECT_EQ(placed, "1.953125\\1.953125") << program.LogTail();

    // A drag to the right in the view moves the picture along the plane's
    // x axis, six pixels a template unit, and rewrites the document.
    const std::string placedOffset = AttributeOf(BillboardDocument(program), "Offset");
    ASSERT_FALSE(placedOffset.empty()) << program.LogTail();
    const auto view = program.Rectangle(kForm + ".ViewAlign");
    ASSERT_TRUE(view) << program.LogTail();
    const int x = view->left + view->width / 2, y = view->top + view->height * 3 / 4;
    program.DragWith(1, x, y, x + 60, y);
    const std::string moved =
        SettledChange([&program] { return AttributeOf(BillboardDocument(program), "Offset"); }, placedOffset);
    ASSERT_NE(moved, placedOffset) << program.LogTail();
    EXPECT_NEAR(std::stod(moved), std::stod(placedOffset) + 10.0, 1e-3) << moved << " from " << placedOffset;
    EXPECT_EQ(moved.substr(moved.find('\\')), placedOffset.substr(placedOffset.find('\\'))) << "only along x";
    EXPECT_EQ(ScaleOf(BillboardDocument(program)), placed) << "the size stays";

    // "ResizeRight", once it sits at the middle of the view's right edge for
    // the view's settled size (the form still grows around its content after
    // it opened), stretches the picture along x: 60 pixels are 60 / 300 of
    // the scale.
    const auto handle = apptest::WaitForRectangle(
        program, kForm + ".ViewAlign.ResizeRight", [&](const testsupport::ControlRectangle& r) {
            const auto now = program.Rectangle(kForm + ".ViewAlign");
            return now && r.left == now->left + now->width - 64 && r.top == now->top + now->height / 2 - 16;
        });
    ASSERT_TRUE(handle) << program.LogTail();
    const int hx = handle->left + handle->width / 2, hy = handle->top + handle->height / 2;
    program.DragWith(1, hx, hy, hx + 60, hy);
    const std::string stretched = SettledChange([&program] { return ScaleOf(BillboardDocument(program)); }, placed);
    ASSERT_NE(stretched, placed) << program.LogTail();
    EXPECT_NEAR(std::stod(stretched), 1.953125 + 0.2, 1e-6) << stretched;
    EXPECT_EQ(stretched.substr(stretched.find('\\')), placed.substr(placed.find('\\'))) << "only along x";
    EXPECT_EQ(AttributeOf(BillboardDocument(program), "Offset"), moved) << "a handle never moves the picture";

    // Drawn there: the screenshot inside the form's rectangle changes once
    // its close box has closed it.
    const std::optional<Picture> open = apptest::TakeScreenshot(program);
    ASSERT_TRUE(open);
    apptest::SavePng("end-to-end-billboard-form.png", open->width, open->height, open->pixels);
    ASSERT_TRUE(program.Click(kForm + ".CloseBox")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kForm, false)) << program.LogTail();
    int changed = 0;
    const auto end = testsupport::DeadlineAfter(std::chrono::seconds(30));
    while (changed < 512 * 64 && std::chrono::steady_clock::now() < end) {
        const std::optional<Picture> closed = apptest::TakeScreenshot(program);
        ASSERT_TRUE(closed);
        changed = apptest::ChangedPixels(*open, *closed, *form);
        if (changed >= 512 * 64) apptest::SavePng("end-to-end-billboard-closed.png", closed->width, closed->height,
                                                   closed->pixels);
    }
    EXPECT_GE(changed, 512 * 64) << "an eighth of the rectangle at least was the form's own";
}
