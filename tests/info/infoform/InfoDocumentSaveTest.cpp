// Saving the view as ".info" documents: the names the files get, the
// documents read back with Python's own XML reader and xmllint (element and
// attribute order, no declaration, indented), the creation attributes, and
// failed writes that leave the old file whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iomanip>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <regex>
#include <sstream>

#include "foundation/files/FileReplacement.h"
#include "info/infoform/InfoDocument.h"
#include "info/support/InfoFormFixture.h"
#include "support/ChildProcess.h"
#include "support/PythonTool.h"

namespace {

using infoformtest::fs::exists;

class InfoSave : public infoformtest::InfoFormFixture {
protected:
    // The outline of the saved file: its element lines, the first one (the
    // root with its varying attributes) left out.
    std::string Outline(const std::string& file, std::string* rootLine = nullptr) {
        const testsupport::ToolRun run = testsupport::RunPythonTool("xml_outline.py", "'" + file + "'");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // What the tool prints ahead of the root element is kept for the check on the declaration
        // and the line count.
        outlineHead = run.output.substr(0, run.output.find("Document"));
        const std::size_t start = run.output.find("Document");
        const std::size_t end = run.output.find('\n', start);
        if (rootLine) *rootLine = run.output.substr(start, end - start);
        // Skipping past the root's line leaves out the user, host and time, so the remainder can
        // be compared with fixed text.
        return run.output.substr(end + 1);
    }
    // Overwritten by each call of Outline, so read it before outlining another file.
    std::string outlineHead;
};

// Both paths are relative to the fixture's folder: given is what SaveInfo receives, and written is
// the file that must then exist.
struct PathCase {
    const char* name;
    const char* given;
    const char* written;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

// The parameter is added in a subclass so that the plain InfoSave tests can stay TEST_F.
class InfoSavePaths : public InfoSave, public ::testing::WithParamInterface<PathCase> {};

}  // namespace

TEST_P(InfoSavePaths, WriteTheFileTheNameGives) {
    const PathCase& c = GetParam();
    // Made for each case, so that a folder ending in ".info" is present whether or not the case
    // saves into it. The count below skips it because it is not a regular file.
    infoformtest::fs::create_directories(folder / "x.info");
    ASSERT_TRUE(form->SaveInfo(Path(c.given)));
    EXPECT_TRUE(exists(folder / c.written)) << c.written;
    // Nothing else was written beside it.
    std::size_t files = 0;
    // Searching for ".info" anywhere in the name also catches a leftover such as "a.info.part",
    // and the recursion covers folders the save made itself.
    for (const auto& entry : infoformtest::fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename().string().find(".info") != std::string::npos) ++files;
    EXPECT_EQ(files, 1u);
}

// The ending is added unless the file name already ends with it: "a.info.bak" becomes
// "a.info.bak.info". A folder's ending does not count, so "x.info/y" still becomes
// "x.info/y.info".
INSTANTIATE_TEST_SUITE_P(
    Cases, InfoSavePaths,
    ::testing::Values(PathCase{"NoExtension", "a", "a.info"}, PathCase{"EndsWithInfo", "a.info", "a.info"},
                      PathCase{"InfoFollowedByAnotherExtension", "a.info.bak", "a.info.bak.info"},
                      PathCase{"InfoFolderAndInfoFile", "x.info/y.info", "x.info/y.info"},
                      PathCase{"InfoFolderAndBareFile", "x.info/y", "x.info/y.info"},
                      PathCase{"MissingFoldersAreMade", "new/deeper/view", "new/deeper/view.info"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST_F(InfoSave, NothingShownAndNothingExpandedGiveEmptyLists) {
    // With no root there are no nodes to list, but the document must still carry both list
    // elements, merely empty.
    form->infoList->SetCurrentRoot(nullptr);
    ASSERT_TRUE(form->SaveInfo(Path("empty")));
    const std::string file = Path("empty.info");
    EXPECT_EQ(Outline(file), "  Synk\n    VisibilityList\n  HierarchyItems\n");
    EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0);
}

TEST_F(InfoSave, ShownStructuresAndExpandedNodesAreListedInOrder) {
    Element::SetVisible(leafA->element, {.left = true, .emit = true});
    Element::SetVisible(other->element, {.left = true, .right = true, .emit = true});
    // Clears the flags first, so that the two nodes expanded next are the whole expected list.
    hidden->CollapseAll();
    SetNodeExpanded(group, true);
    SetNodeExpanded(branch, true);
    ASSERT_TRUE(form->SaveInfo(Path("view.info")));
    const std::string file = Path("view.info");
    std::string rootLine;
    const std::string outline = Outline(file, &rootLine);
    // Objects in the registry's order; items in any order.
    std::vector<std::string> objects = {
        "      Object UID=" + std::to_string(leafA->element->GetUid()) + " ShowLeft=true ShowRight=false",
        "      Object UID=" + std::to_string(other->element->GetUid()) + " ShowLeft=true ShowRight=true"};
    // The uids are compared as text and both sides are sorted alike, so the check does not depend
    // on which structure was registered first.
    std::sort(objects.begin(), objects.end());
    std::istringstream lines(outline);
    std::vector<std::string> seen;
    for (std::string line; std::getline(lines, line);) seen.push_back(line);
    // Seven lines are Synk, VisibilityList, two objects, HierarchyItems and two items. This has to
    // be an ASSERT, because the fixed indexes and iterator ranges below would run past a shorter
    // list.
    ASSERT_EQ(seen.size(), 7u) << outline;
    EXPECT_EQ(seen[0], "  Synk");
    EXPECT_EQ(seen[1], "    VisibilityList");
    std::vector<std::string> savedObjects(seen.begin() + 2, seen.begin() + 4);
    std::sort(savedObjects.begin(), savedObjects.end());
    EXPECT_EQ(savedObjects, objects);
    EXPECT_EQ(seen[4], "  HierarchyItems");
    std::vector<std::string> items(seen.begin() + 5, seen.end());
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"    Item HUID=901", "    Item HUID=902"}));
    // The root's attributes in their order; no declaration; one element a line.
    EXPECT_TRUE(std::regex_match(rootLine, std::regex("Document CreationDateTime=[0-9]{8} [0-9]{6} "
                                                      "CreationUserName=.* CreationHostName=.*")))
        << rootLine;
    // The twelve lines are seven from the outline, the root's opening line and the four closing
    // tags of VisibilityList, Synk, HierarchyItems and Document.
    EXPECT_EQ(outlineHead, "declaration no\nlines 12\n");
    EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0);
}

TEST_F(InfoSave, TheCreationAttributesAreTheTimeInUtcTheUserAndTheHost) {
    const char* savedUser = std::getenv("USERNAME");
    // Copied before setenv, which may invalidate the pointer getenv returned. The pointer itself
    // is later tested just for null, to tell an unset variable from an empty one.
    const std::string keptUser = savedUser ? savedUser : "";
    // Blanks at both ends and a tab at the end must be trimmed from the saved name, while the
    // blank between the words stays.
    setenv("USERNAME", "  ward nurse \t", 1);
    const std::time_t before = std::time(nullptr);
    const bool saved = form->SaveInfo(Path("who"));
    const std::time_t after = std::time(nullptr);
    // The variable is put back before the first ASSERT, which would leave the test early and let
    // the changed name reach later tests.
    if (savedUser)
        setenv("USERNAME", keptUser.c_str(), 1);
    else
        unsetenv("USERNAME");
    ASSERT_TRUE(saved);
    std::string rootLine;
    Outline(Path("who.info"), &rootLine);
    char host[256] = {};
    // Passing one byte less than the zeroed buffer keeps a terminator even if the name is cut
    // short.
    gethostname(host, sizeof host - 1);
    std::string hostName = String(host).Trim();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(rootLine, match,
                                 std::regex("Document CreationDateTime=([0-9]{8} [0-9]{6}) "
                                            "CreationUserName=(.*) CreationHostName=(.*)")))
        << rootLine;
    EXPECT_EQ(match[2].str(), "ward nurse");
    EXPECT_EQ(match[3].str(), hostName);
    // The stamp lies between the two clock readings, read as UTC.
    std::tm broken{};
    std::istringstream stamp(match[1].str());
    stamp >> std::get_time(&broken, "%Y%m%d %H%M%S");
    ASSERT_FALSE(stamp.fail()) << match[1].str();
    // timegm reads the fields as UTC, where mktime would apply the local zone. A stamp written in
    // local time would therefore fall outside the two readings wherever the zone differs from UTC.
    // The bounds are inclusive because stamp and clock both count whole seconds.
    const std::time_t at = timegm(&broken);
    EXPECT_GE(at, before);
    EXPECT_LE(at, after);
}

TEST_F(InfoSave, WithoutTheSceneControllerNothingIsWritten) {
    // SaveInfo must notice the missing controller and return false before any file appears.
    TheDataSynk.Set(nullptr);
    EXPECT_FALSE(form->SaveInfo(Path("none")));
    EXPECT_FALSE(exists(folder / "none.info"));
}

// The superuser writes into read-only folders: the save runs as nobody.
TEST_F(InfoSave, AWriteIntoAFolderThatCannotBeWrittenFailsAndKeepsTheOldFile) {
    infoformtest::fs::create_directories(folder / "locked");
    std::ofstream(folder / "locked" / "old.info") << "the view that was there";
    // Taking write permission from the folder stops files being created or renamed in it. The old
    // file has to be written first, and its own permissions are not touched.
    infoformtest::fs::permissions(folder / "locked",
                                  infoformtest::fs::perms::owner_write | infoformtest::fs::perms::group_write |
                                      infoformtest::fs::perms::others_write,
                                  infoformtest::fs::perm_options::remove);
    const uid_t user = geteuid();
    if (user == 0) {
        // The effective user alone changes. The real user stays root, which is what allows the
        // switch back below.
        ASSERT_EQ(seteuid(65534), 0);
    }
    // The result is stored and checked later, so that the original user is back before the old
    // file is read.
    const bool saved = form->SaveInfo(Path("locked/old.info"));
    if (user == 0) {
        ASSERT_EQ(seteuid(0), 0);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(testsupport::ReadFileText((folder / "locked" / "old.info").string()), "the view that was there");
    EXPECT_FALSE(exists(folder / "locked" / "old.info.part"));
}

// The file-size limit stops the write part way, as a full disc would.
TEST_F(InfoSave, AWriteStoppedPartWayKeepsTheOldFile) {
    // Forty object lines make the document far longer than the 64 bytes allowed below, so the
    // write is sure to hit the limit.
    for (int i = 0; i < 40; ++i) Element::SetVisible(Structure("Many"), {.left = true, .emit = true});
    const std::string path = Path("old.info");
    std::ofstream(path) << "the view that was there";
    // The signal setting and the size limit apply to a whole process, so a child takes them and
    // the other tests are unaffected.
    testsupport::InChildProcess([&] {
        // By default SIGXFSZ ends the process. Ignored, it makes the write past the limit fail
        // with an error that SaveInfo can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The soft limit is lowered and the hard limit stays unlimited, since an unprivileged
        // process could not raise a lowered hard limit again.
        rlimit limit{64, RLIM_INFINITY};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const bool saved = form->SaveInfo(path);
        // Lifted before the checks, so that any file written while reporting a failure is not cut
        // at 64 bytes as well.
        limit.rlim_cur = RLIM_INFINITY;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_FALSE(saved);
        EXPECT_EQ(testsupport::ReadFileText(path), "the view that was there");
        EXPECT_FALSE(exists(TemporaryPathFor(path)));
    });
}
