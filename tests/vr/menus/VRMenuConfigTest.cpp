// The menu files: the reader on the fixtures beside this test (checked
// item by item against jq reading the same files), the refusals of hostile
// files, and the precedence of the default, left and right files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "support/CommandOutput.h"
#include "support/LogCapture.h"
#include "vr/menus/BuiltInVRMenu.h"
#include "vr/menus/VRMenuConfig.h"
#include "vr/menus/VRMenus.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = VELKORA_VR_MENU_FIXTURES;

String Fixture(const std::string& name) { return String((kFixtures / name).string()); }

// The shell's "command -v" exits with 0 only when it finds the program; its output is thrown away
// so that the test log stays quiet.
bool HasJq() { return std::system("command -v jq > /dev/null 2>&1") == 0; }

// The items as jq sees them: its streaming form keeps every repeated
// "MenuItem" member (a plain jq read keeps only the last), each item's
// seven values as text in the member order of VRMenuItem.
std::vector<std::vector<std::string>> ItemsByJq(const fs::path& file) {
    // The stream gives a [path, value] pair for each leaf and a lone [path] when an object closes.
    // A pair with a two-part path such as ["MenuItem","Name"] adds one member to cur; a closing
    // event with a two-part path ends that item, puts it out and starts the next from an empty
    // object.
    const std::string program =
        "foreach (inputs | select(.[0][0]==\"MenuItem\")) as $e ({cur:{}, out:null}; "
        "if ($e|length)==2 and ($e[0]|length)==2 then {cur:(.cur + {($e[0][1]): $e[1]}), out:null} "
        "elif ($e|length)==1 and ($e[0]|length)==2 then {cur:{}, out:.cur} else .out = null end; "
        "select(.out != null) | .out | [.ParentID, .ActionID, .Position, .ActionName, .IconID, .Name, "
        ".Description] | map(tostring))";
    // With -n the first event is left for "inputs"; without it the first member of the first item
    // would be lost. The program and the path stand in single quotes for the shell, so neither may
    // contain one.
    std::istringstream lines(
        testsupport::CommandOutput("jq -c -n --stream '" + program + "' < '" + file.string() + "'"));
    std::vector<std::vector<std::string>> items;
    for (std::string line; std::getline(lines, line);) {
        boost::property_tree::ptree tree;
        // Each output line is a bare JSON array. Wrapping it in an object gives it a name, "item",
        // to fetch it by; the elements of an array then come as children with empty keys, so only
        // their values are taken.
        std::istringstream json("{\"item\": " + line + "}");
        boost::property_tree::read_json(json, tree);
        std::vector<std::string> values;
        for (const auto& [key, value] : tree.get_child("item")) values.push_back(value.data());
        items.push_back(values);
    }
    return items;
}

// The order here must match the list at the end of the jq program, since the two are compared
// position by position.
std::vector<std::string> AsTexts(const VRMenuItem& item) {
    return {std::to_string(item.ParentID), std::to_string(item.ActionID), std::to_string(item.Position),
            item.ActionName, std::to_string(item.IconID), item.Name, item.Description};
}

bool LoggedPrefix(const testsupport::LogCapture& log) {
    // rfind with start 0 can match only at the beginning, so a message that merely contains the
    // prefix further on does not count.
    for (const std::string& message : log.Messages())
        if (message.rfind(kVRMenuConfigError, 0) == 0) return true;
    return false;
}

// Gives each test a folder of its own, named after the process and the test so that parallel runs
// do not meet. The menu lists are shared by the whole process, so they are reset both before and
// after each test.
class TempFolder : public testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("vr-menus-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id would otherwise bring its menu
        // files into this test.
        fs::remove_all(folder);
        fs::create_directories(folder);
        ResetVRMenuLists();
    }
    void TearDown() override {
        fs::remove_all(folder);
        ResetVRMenuLists();
    }
    // Binary mode keeps the byte count exactly that of the text, which the size limit cases depend
    // on.
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    // Overwriting lets a test replace a menu file between two loads; without the option copy_file
    // fails when the target exists.
    void CopyFixture(const std::string& fixture, const std::string& name) const {
        fs::copy_file(kFixtures / fixture, folder / name, fs::copy_options::overwrite_existing);
    }
    String Folder() const { return String(folder.string()); }
    fs::path folder;
};

// `count` items of one line each.
std::string ManyItems(int count) {
    // All items repeat the one key "MenuItem" in a single object and differ only in ActionID:
    // ManyItems(2) holds the ids 0 and 1. The comma goes before every item but the first.
    std::string text = "{";
    for (int i = 0; i < count; ++i)
        text += std::string(i ? "," : "") + "\"MenuItem\":{\"ParentID\":-1,\"ActionID\":" + std::to_string(i) +
                ",\"Position\":0,\"ActionName\":\"\",\"IconID\":0,\"Name\":\"n\",\"Description\":\"\"}";
    return text + "}";
}

}  // namespace

TEST(VRMenuConfig, ReadsEachFixtureOrRefusesItWithThePrefix) {
    struct Case {
        const char* fixture;
        bool usable;
        std::size_t items;
    };
    const Case cases[] = {
        {"default.cfg", true, 31},       {"left_only.cfg", true, 1},        {"numeric_strings.cfg", true, 2},
        {"positions.cfg", true, 2},      {"deep_ok.cfg", true, 1},          {"malformed.cfg", false, 0},
        {"array_form.cfg", false, 0},    {"missing_member.cfg", false, 0},  {"bad_number.cfg", false, 0},
        {"too_long_number.cfg", false, 0}, {"deep.cfg", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        // A fresh capture for each fixture, so that the refusal of one file is not counted against
        // the next.
        const testsupport::LogCapture log;
        const VRMenu items = LoadVRMenuConfig(Fixture(c.fixture));
        EXPECT_EQ(items.size(), c.items);
        EXPECT_EQ(LoggedPrefix(log), !c.usable);
    }
}

TEST(VRMenuConfig, TheDefaultFixtureIsTheBuiltInMenuAndNumericStringsReadAsNumbers) {
    // The fixture and the built-in table are held equal here, so a change to one must be made in
    // the other.
    EXPECT_EQ(LoadVRMenuConfig(Fixture("default.cfg")), BuiltInVRMenu());
    const VRMenu items = LoadVRMenuConfig(Fixture("numeric_strings.cfg"));
    ASSERT_EQ(items.size(), 2u);
    // Positions come back as they were read, -350 and 370, without being brought into one turn;
    // the angle lookup has to cope with them.
    EXPECT_EQ(items[0], (VRMenuItem{-1, 12, -350, "Tool Pointer", 364, "Pointer", "Point"}));
    EXPECT_EQ(items[1], (VRMenuItem{-1, 13, 370, "Reset View", 0, "Reset", "Line one\nline two"}));
}

TEST(VRMenuConfig, JqReadsTheUsableFixturesToTheSameItems) {
    if (!HasJq()) GTEST_SKIP() << "jq is not installed";
    for (const char* fixture : {"default.cfg", "left_only.cfg", "numeric_strings.cfg", "positions.cfg", "deep_ok.cfg"}) {
        SCOPED_TRACE(fixture);
        const VRMenu items = LoadVRMenuConfig(Fixture(fixture));
        const auto byJq = ItemsByJq(kFixtures / fixture);
        // The sizes must agree before the loop indexes both lists, and the list must not be empty,
        // or two readers that found nothing would pass.
        ASSERT_EQ(byJq.size(), items.size());
        ASSERT_FALSE(items.empty());
        for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(AsTexts(items[i]), byJq[i]) << "item " << i;
    }
}

TEST_F(TempFolder, AMissingFileOrAFolderGivesNothingAndSaysNothing) {
    // A folder bearing a menu file's name counts as no file at all: an empty result and no
    // message, the same as for a missing path.
    fs::create_directories(folder / "VR_DefaultMenu.cfg");
    const testsupport::LogCapture log;
    EXPECT_TRUE(LoadVRMenuConfig(String((folder / "absent.cfg").string())).empty());
    EXPECT_TRUE(LoadVRMenuConfig(String((folder / "VR_DefaultMenu.cfg").string())).empty());
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(TempFolder, OversizedFilesAndTooManyItemsAreRefused) {
    struct Case {
        std::string text;
        bool usable;
    };
    // Padding after a valid document: only the size refuses it.
    const std::string small = ManyItems(1);
    // The first text is padded to exactly kMaxVRMenuFileBytes and is read; one more space refuses
    // it. In the same way 1000 items pass and 1001 do not. The last text nests 100000 brackets,
    // and the call must still return with a refusal.
    const Case cases[] = {
        {small + std::string(kMaxVRMenuFileBytes - small.size(), ' '), true},
        {small + std::string(kMaxVRMenuFileBytes - small.size() + 1, ' '), false},
        {ManyItems(1000), true},
        {ManyItems(1001), false},
        {"{\"a\":" + std::string(100000, '[') + "}", false},
    };
    for (const Case& c : cases) {
        // The trace shows the length, since the texts themselves are far too long for a failure
        // message.
        SCOPED_TRACE(c.text.size());
        Write("menu.cfg", c.text);
        const testsupport::LogCapture log;
        const VRMenu items = LoadVRMenuConfig(String((folder / "menu.cfg").string()));
        EXPECT_EQ(!items.empty(), c.usable);
        EXPECT_EQ(LoggedPrefix(log), !c.usable);
    }
}

TEST_F(TempFolder, TheDefaultFileServesBothHandsUntilAHandHasItsOwn) {
    CopyFixture("positions.cfg", "VR_DefaultMenu.cfg");
    LoadVRMenus(Folder());
    const VRMenu positions = LoadVRMenuConfig(Fixture("positions.cfg"));
    EXPECT_EQ(*GetVRMenuList(VRMenuRole::Default), positions);
    EXPECT_EQ(*GetVRMenuList(VRMenuRole::Left), positions);
    EXPECT_EQ(*GetVRMenuList(VRMenuRole::Right), positions);

    CopyFixture("left_only.cfg", "VR_LeftMenu.cfg");
    // Each load reads the whole folder again. The left file now wins over the default file for the
    // left hand, while the right hand still follows the default.
    LoadVRMenus(Folder());
    const VRMenu left = LoadVRMenuConfig(Fixture("left_only.cfg"));
    EXPECT_EQ(*GetVRMenuList(VRMenuRole::Left), left);
    EXPECT_EQ(*GetVRMenuList(VRMenuRole::Right), positions);

    CopyFixture("numeric_strings.cfg", "VR_RightMenu.cfg");
    LoadVRMenus(Folder());
    EXPECT_EQ(*GetVRMenuList(VRMenuRole::Default), positions);
    EXPECT_EQ(*GetVRMenuList(VRMenuRole::Left), left);
    EXPECT_EQ(*GetVRMenuList(VRMenuRole::Right), LoadVRMenuConfig(Fixture("numeric_strings.cfg")));
}

TEST_F(TempFolder, AFileThatFailsToLoadKeepsTheEarlierList) {
    LoadVRMenus(Folder());
    EXPECT_EQ(*GetVRMenuList(VRMenuRole::Left), BuiltInVRMenu()) << "no files: the built-in menu stays";
    CopyFixture("left_only.cfg", "VR_LeftMenu.cfg");
    LoadVRMenus(Folder());
    // Holding the pointer lets the loop compare identity: a list loaded again with equal items
    // would fail. It also keeps the list alive, so its address cannot be reused by a new one.
    const std::shared_ptr<const VRMenu> loaded = GetVRMenuList(VRMenuRole::Left);
    for (const char* broken : {"malformed.cfg", "array_form.cfg", "missing_member.cfg", "deep.cfg"}) {
        SCOPED_TRACE(broken);
        CopyFixture(broken, "VR_LeftMenu.cfg");
        // The default file is broken too, so the left hand cannot fall back on it. No default file
        // was ever loaded here, which is why the default list must still be the built-in one.
        CopyFixture(broken, "VR_DefaultMenu.cfg");
        const testsupport::LogCapture log;
        LoadVRMenus(Folder());
        EXPECT_TRUE(LoggedPrefix(log));
        EXPECT_EQ(GetVRMenuList(VRMenuRole::Left), loaded) << "the very same list";
        EXPECT_EQ(*GetVRMenuList(VRMenuRole::Default), BuiltInVRMenu());
    }
}

TEST_F(TempFolder, AnEmptyObjectGivesNoItemsAndLeavesTheLists) {
    // Valid JSON without a single "MenuItem" is no error, so nothing is logged under the prefix,
    // yet its empty result must not replace a list.
    Write("VR_DefaultMenu.cfg", "{\"Other\": 1}");
    const testsupport::LogCapture log;
    LoadVRMenus(Folder());
    EXPECT_FALSE(LoggedPrefix(log));
    EXPECT_EQ(*GetVRMenuList(VRMenuRole::Default), BuiltInVRMenu());
}
