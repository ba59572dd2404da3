// Reading the user's XML documents: a missing one is quiet, one that is
// there but cannot be read is logged with its name, the reason and the
// line, and a whole one reads.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "support/LogCapture.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/data/XmlFileReading.h"

namespace {

TEST(XmlFileReading, EachKindOfFileReadsOrIsLoggedAsTheTableSays) {
    struct Case {
        const char* name;
        std::optional<std::string> text;  // none: nothing there; "/": a folder
        bool reads;
        std::string logged;  // the start of the one line after the path; empty: no line
    };
    for (const Case& c : {
             Case{"missing", std::nullopt, false, ""},
             Case{"whole", "<Root>\n  <Lighting/>\n</Root>\n", true, ""},
             Case{"element opened on line 2 never closed", "<Root>\n  <Lighting>\n</Root>\n", false,
                  " (XML_ERROR_MISMATCHED_ELEMENT at line 2)"},
             Case{"cut file", "<Root>\n  <Light", false, " (XML_ERROR_PARSING"},
             Case{"empty file", "", false, " (XML_ERROR_EMPTY_DOCUMENT"},
             Case{"a folder in its place", "/", false, " ("},
         }) {
        SCOPED_TRACE(c.name);
        testsupport::WorkingDirectoryScope scope;
        const std::filesystem::path native = scope.Native("Document.xml");
        if (c.text == "/")
            std::filesystem::create_directory(native);
        else if (c.text)
            std::ofstream(native, std::ios::binary) << *c.text;
        const String path = WorkingDirectory + "\\Document.xml";
        tinyxml2::XMLDocument document;
        testsupport::LogCapture log;
        EXPECT_EQ(LoadXmlFile(document, path, "Test document"), c.reads);
        if (c.logged.empty()) {
            EXPECT_TRUE(log.Messages().empty()) << testing::PrintToString(log.Messages());
        } else {
            ASSERT_EQ(log.Messages().size(), 1u) << testing::PrintToString(log.Messages());
            EXPECT_EQ(log.Messages()[0].rfind("Test document not loaded: " + std::string(path) + c.logged, 0), 0u)
                << log.Messages()[0];
        }
        if (c.reads) EXPECT_TRUE(document.FirstChildElement("Root"));
        if (c.text && c.text != "/") {
            std::ifstream in(native, std::ios::binary);
            const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(after, *c.text) << "the file as it was";
        }
    }
}

TEST(XmlFileReading, AnEmptyPathReadsNothingAndSaysNothing) {
    tinyxml2::XMLDocument document;
    testsupport::LogCapture log;
    EXPECT_FALSE(LoadXmlFile(document, "", "Test document"));
    EXPECT_TRUE(log.Messages().empty());
}

}  // namespace
