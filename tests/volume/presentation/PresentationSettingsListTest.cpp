// The process-wide presentation-settings list: its document form with
// counts that do not match, appending reads, the lock that every access
// holds, and the busy-flag guard of saves and loads.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "volume/presentation/PresentationSettingsList.h"
#include "volume/presentation/ToggleOnExit.h"

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

class PresentationSettingsListTest : public testing::Test {
protected:
    // The list is shared by the whole process, so records left by one test would appear in the
    // next. The temporary access lasts until the end of its statement.
    void SetUp() override { PresentationSettingsAccess()->clear(); }
    void TearDown() override { PresentationSettingsAccess()->clear(); }

    // Reads the document's root into the list; the titles of the list after.
    static std::vector<std::string> ReadTitles(const std::string& text) {
        XMLDocument document;
        EXPECT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
        // One named access covers both the read and the loop over the titles, so the list cannot
        // change between them.
        const PresentationSettingsAccess list;
        // The result says whether there was an element to read, not whether records were found: a
        // root with a malformed Count still gives true, and a null root gives false.
        EXPECT_TRUE(ReadPresentationSettings(document.RootElement(), list));
        std::vector<std::string> titles;
        for (const PresentationSetting& setting : *list) titles.push_back(setting.Title);
        return titles;
    }
};

PresentationSetting Titled(const char* title, int hotkey) {
    PresentationSetting setting;
    setting.Title = title;
    setting.Hotkey = hotkey;
    return setting;
}

}  // namespace

TEST_F(PresentationSettingsListTest, AnEmptyListWritesCountZeroAndNoChildren) {
    XMLDocument document;
    XMLElement* root = document.NewElement("Root");
    document.InsertEndChild(root);
    {
        // The block ends this access as soon as the document is written; ReadTitles below takes
        // its own.
        const PresentationSettingsAccess list;
        ASSERT_TRUE(WritePresentationSettings(document, root, list));
    }
    EXPECT_STREQ(root->Attribute("Count"), "0");
    EXPECT_EQ(root->FirstChild(), nullptr);
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    EXPECT_TRUE(ReadTitles(printer.CStr()).empty());
}

TEST_F(PresentationSettingsListTest, TheListWritesEveryRecordInOrderAndReadsThemBack) {
    XMLDocument document;
    XMLElement* root = document.NewElement("Root");
    document.InsertEndChild(root);
    {
        const PresentationSettingsAccess list;
        list->push_back(Titled("First", 112));
        list->push_back(Titled("Second", 113));
        list->push_back(Titled("Third", 114));
        ASSERT_TRUE(WritePresentationSettings(document, root, list));
        // Reading appends, so without this clear the titles would come back as six, the three
        // originals followed by the three read.
        list->clear();
    }
    EXPECT_STREQ(root->Attribute("Count"), "3");
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    EXPECT_EQ(ReadTitles(printer.CStr()), (std::vector<std::string>{"First", "Second", "Third"}));
    // Titles alone would not show that other fields belong to the right record; the third one has
    // to bring its own hotkey, 114.
    EXPECT_EQ((*PresentationSettingsAccess())[2].Hotkey, 114);
}

TEST_F(PresentationSettingsListTest, ReadsAsManyRecordsAsCountAndChildrenBothAllow) {
    const std::string children = "<PresentationSetting Title=\"A\"/><PresentationSetting Title=\"B\"/>";
    struct Case {
        const char* count;  // null: no attribute
        std::vector<std::string> titles;
    };
    // The limit is the int range: 2147483647 is accepted and reads both children, while 3000000000
    // does not fit and counts as 0, so nothing is read.
    const Case cases[] = {
        {nullptr, {}}, {"x", {}},     {"", {}},          {"-1", {}},
        {"1", {"A"}},  {"2", {"A", "B"}},
        // More than the children: the list ends with its last child.
        {"5", {"A", "B"}}, {"3000000000", {}},  // not a 32-bit number: 0
        {"2147483647", {"A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count ? c.count : "(missing)");
        // Each case needs an empty list. Otherwise the case "2" would start with the A left by the
        // case "1" and return three titles.
        PresentationSettingsAccess()->clear();
        const std::string count = c.count ? std::string(" Count=\"") + c.count + "\"" : "";
        EXPECT_EQ(ReadTitles("<Root" + count + ">" + children + "</Root>"), c.titles);
    }
}

TEST_F(PresentationSettingsListTest, ReadingAppendsToTheList) {
    PresentationSettingsAccess()->push_back(Titled("Kept", 1));
    // ReadTitles returns the whole list, not just what it read, so the record that was there
    // before comes first.
    EXPECT_EQ(ReadTitles("<Root Count=\"1\"><PresentationSetting Title=\"New\"/></Root>"),
              (std::vector<std::string>{"Kept", "New"}));
    const PresentationSettingsAccess list;
    EXPECT_FALSE(ReadPresentationSettings(nullptr, list));
    EXPECT_EQ(list->size(), 2u);
}

TEST_F(PresentationSettingsListTest, AccessesFromManyThreadsNeverLoseARecord) {
    // A form adds presets while the scene saves and reloads the list; every
    // access holds the lock, so no change is lost and no document is torn.
    constexpr int Adders = 3, PerAdder = 60;
    std::vector<std::thread> threads;
    for (int t = 0; t < Adders; ++t)
        threads.emplace_back([t] {
            // A new access is made for each record, which lets the other threads in between two
            // additions. The thread number is captured by value because the loop variable changes
            // while the threads run.
            for (int i = 0; i < PerAdder; ++i) PresentationSettingsAccess()->push_back(Titled("Added", t * 1000 + i));
        });
    threads.emplace_back([] {
        for (int i = 0; i < 20; ++i) {
            XMLDocument document;
            XMLElement* root = document.NewElement("Root");
            document.InsertEndChild(root);
            // This access is held until the end of the iteration, so no adder can change the list
            // between taking its size and writing it.
            const PresentationSettingsAccess list;
            // A nested access on the same thread does not deadlock.
            const std::size_t size = PresentationSettingsAccess()->size();
            // In a thread a failed ASSERT leaves this lambda and nothing more; the thread ends and
            // can still be joined.
            ASSERT_TRUE(WritePresentationSettings(document, root, list));
            EXPECT_EQ(root->Attribute("Count"), std::to_string(size));
        }
    });
    // Joining first makes the final count stable: 3 adders with 60 records each leave 180. A
    // thread still joinable at destruction would end the program.
    for (std::thread& thread : threads) thread.join();
    const PresentationSettingsAccess list;
    EXPECT_EQ(list->size(), std::size_t(Adders * PerAdder));
}

TEST(ToggleOnExit, ABusyFlagIsClearedWhenItsScopeEndsByAnException) {
    bool busy = false;
    // A save that sets its flag, guards it and then fails.
    const auto save = [&busy] {
        // The test comes before the guard is built, so a refused call leaves without touching the
        // flag of the call that is still running.
        if (busy) return false;
        busy = true;
        const ToggleOnExit guard(busy);
        // Unwinding destroys the guard, which resets the flag although no statement after this one
        // runs. A flag left set would refuse every later save.
        throw std::runtime_error("disk full");
    };
    EXPECT_THROW(save(), std::runtime_error);
    EXPECT_FALSE(busy);
}

TEST(ToggleOnExit, ASecondCallWhileBusyIsRefusedAndTheFlagClearsAfterTheFirst) {
    bool busy = false;
    // The starting value -1 means that no nested call took place; the nested call turns it into 0
    // when refused and 1 when let through.
    int nestedResult = -1;
    const auto load = [&busy](const auto& self, bool nest, int& nested) -> bool {
        if (busy) return false;
        busy = true;
        const ToggleOnExit guard(busy);
        // The lambda receives itself as an argument because it cannot name itself. The inner call
        // passes false, so the recursion stops at the second level even if the busy test did not
        // work.
        if (nest) nested = self(self, false, nested) ? 1 : 0;
        return true;
    };
    EXPECT_TRUE(load(load, true, nestedResult));
    EXPECT_EQ(nestedResult, 0);
    EXPECT_FALSE(busy);
}
