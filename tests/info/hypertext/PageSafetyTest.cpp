// What pages from outside may reach: web links open only http and https
// addresses, handed to the system's opener as one argument; a server page
// names pictures only inside the working directory and never by path; and
// only regular files are loaded as pictures, so a FIFO cannot stop the
// main thread.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "anatomy/scene/DataSynk.h"
#include "gui/widgets/PictureControl.h"
#include "info/support/HypertextFixture.h"
#include "support/PngWriter.h"
#include "support/RecordingXdgOpen.h"
#include "support/Watchdog.h"
#include "support/WorkingDirectoryScope.h"

namespace {

using testsupport::RecordingXdgOpen;

class PageSafety : public hypertexttest::HypertextFixture {
protected:
    // The global DataSynk is cleared here so that one set by a test does not outlive it.
    void TearDown() override {
        TheDataSynk.Set(nullptr);
        HypertextFixture::TearDown();
    }

    // The page's picture rows.
    std::vector<std::shared_ptr<PictureControl>> Pictures() const {
        std::vector<std::shared_ptr<PictureControl>> pictures;
        for (const Control::ControlPtr& row : Rows())
            if (const auto picture = std::dynamic_pointer_cast<PictureControl>(row)) pictures.push_back(picture);
        return pictures;
    }

    // Whether the one picture row of the page loaded its file.
    bool PictureLoaded(const String& page, PageTextOrigin origin) {
        // BuildFromText lays the rows out at once, so they can be read without draining the render
        // queue.
        form->textControl->BuildFromText(page, origin);
        const auto pictures = Pictures();
        EXPECT_EQ(pictures.size(), 1u);
        // The expectation above does not stop the function, so an empty list must be ruled out
        // before the first picture is read.
        return !pictures.empty() && pictures[0]->HasPicture();
    }
};

// A 4 x 4 picture file.
void WritePicture(const std::filesystem::path& path) {
    // Sixteen pixels of four bytes each, 64 bytes in all, every byte 200.
    const std::vector<std::uint8_t> pixels(4 * 4 * 4, 200);
    // A failed assertion here leaves only this helper. The calling test carries on.
    ASSERT_TRUE(testsupport::SaveReadBackPng(path, 4, 4, pixels));
}

}  // namespace

TEST_F(PageSafety, OnlyHttpAndHttpsAddressesReachTheOpenerAsOneArgument) {
    TheDataSynk.Set(std::make_shared<DataSynk>());
    RecordingXdgOpen opener;
    struct Case {
        const char* address;
        bool opens;
    };
    // The scheme is compared without regard to case and must match in full, so "httpx" is refused.
    // The space and the semicolon would split an address passed through a shell, so they show that
    // it arrives in one piece.
    for (const Case& c : std::vector<Case>{{"https://example.org/a b", true},
                                           {"http://example.org/?q=1;x", true},
                                           {"HTTPS://EXAMPLE.ORG", true},
                                           {"file:///etc/passwd", false},
                                           {"javascript:x", false},
                                           {"/usr/bin/xterm", false},
                                           {"httpx://example.org", false},
                                           {"", false}}) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(IsWebAddress(c.address), c.opens);
        const auto link = std::make_shared<URLLink>(c.address);
        MouseEventArgs click(1, 1, 0);
        // Up to ten seconds are allowed where a call is expected, but only one where none should
        // come.
        const RecordingXdgOpen::Call call = opener.Record(
            [&] { link->OnLeftClick(click); }, std::chrono::seconds(c.opens ? 10 : 1));
        // A refused address still consumes the click, so it does not fall through to whatever lies
        // behind the link.
        EXPECT_TRUE(click.consumed);
        if (c.opens) {
            EXPECT_EQ(call.arguments, std::vector<std::string>{c.address});
        } else {
            EXPECT_EQ(call.pid, 0) << "the opener never ran";
        }
    }
}

TEST_F(PageSafety, AServerPageLoadsPicturesOnlyByNameInsideTheWorkingDirectory) {
    testsupport::WorkingDirectoryScope scope;
    const std::filesystem::path folder{std::string(WorkingDirectory)};
    const std::filesystem::path pages = folder / "pages";
    std::filesystem::create_directories(pages / "pictures");
    WritePicture(pages / "pictures" / "inside.png");
    WritePicture(folder / "outside.png");
    const String outside = (folder / "outside.png").string();
    // The working directory is now one level below outside.png. "..\\outside.png" therefore names
    // a picture that exists, and a server page's failure to load it is a refusal and not a missing
    // file.
    WorkingDirectory = pages.string();

    struct Case {
        std::string page;
        PageTextOrigin origin;
        bool loads;
    };
    // The origin decides: the same absolute path in "<({" and the same "..\\outside.png" in "<(["
    // load for the program and not for a server page. The first case shows that a backslash in a
    // name works as a folder separator.
    for (const Case& c : std::vector<Case>{
             {"<([pictures\\inside.png])>", PageTextOrigin::Server, true},
             {"<([..\\outside.png])>", PageTextOrigin::Server, false},
             {"<([../outside.png])>", PageTextOrigin::Server, false},
             {"<([" + std::string(outside) + "])>", PageTextOrigin::Server, false},
             {"<({" + std::string(outside) + "})>", PageTextOrigin::Server, false},
             {"<({" + std::string(outside) + "})>", PageTextOrigin::Program, true},
             {"<([..\\outside.png])>", PageTextOrigin::Program, true},
         }) {
        SCOPED_TRACE(c.page + (c.origin == PageTextOrigin::Server ? " (server)" : " (program)"));
        EXPECT_EQ(PictureLoaded(c.page, c.origin), c.loads);
    }
}

// Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
// here does. The picture code therefore has to check the file's type before it opens it.
TEST_F(PageSafety, AFifoNamedAsAPictureLoadsNothingAndDoesNotBlockTheBuild) {
    testsupport::WorkingDirectoryScope scope;
    // The FIFO lies in the working directory so that both forms reach it: by its full path, and by
    // a plain name that a server page may use.
    const std::filesystem::path fifo = std::filesystem::path(std::string(WorkingDirectory)) / "picture.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Covers both builds below, so that a blocked open ends the run instead of hanging it.
    testsupport::Watchdog watchdog(std::chrono::seconds(30));
    EXPECT_FALSE(PictureLoaded("<({" + fifo.string() + "})>", PageTextOrigin::Program));
    EXPECT_FALSE(PictureLoaded("<([picture.png])>", PageTextOrigin::Server));
}
