// The check a drawing from outside passes before it may replace the user's:
// documents of the two drawing kinds and binary streams whose records fill
// the file pass; empty, cut, foreign and garbage files do not.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "anatomy/drawing/DrawFileCheck.h"
#include "anatomy/drawing/DrawMode.h"
#include "support/WorkingDirectoryScope.h"

namespace {

// A binary stream: per slice its number, a count and that many 40-byte
// records.
std::string BinaryStream(const std::vector<std::int32_t>& counts) {
    std::string bytes;
    std::int32_t slice = 0;
    for (const std::int32_t count : counts) {
        bytes.append(reinterpret_cast<const char*>(&++slice), 4);
        bytes.append(reinterpret_cast<const char*>(&count), 4);
        for (std::int32_t i = 0; i < count; ++i) {
            const double rgba[4] = {1.0, 1.0, 0.0, 1.0};
            const float xy[2] = {10.0f + float(i), 20.0f};
            bytes.append(reinterpret_cast<const char*>(rgba), sizeof rgba);
            bytes.append(reinterpret_cast<const char*>(xy), sizeof xy);
        }
    }
    return bytes;
}

TEST(DrawFileCheck, OnlyDrawingsPass) {
    testsupport::WorkingDirectoryScope scope;
    DrawMode saved;
    saved.AddPoint({1.0f, 2.0f, 3.0f}, Color(255, 0, 0, 255), 3.0f);
    saved.AddPoint({4.0f, 2.0f, 3.0f}, Color(255, 0, 0, 255), 3.0f);
    ASSERT_TRUE(saved.Save(String(scope.Native("saved.draw").string())));
    EXPECT_TRUE(IsDrawFile(String(scope.Native("saved.draw").string()))) << "what Save writes";

    const std::string stream = BinaryStream({2, 0, 3});
    struct Case {
        const char* name;
        std::string bytes;
        bool drawing;
    };
    const Case cases[] = {
        {"a plain Segments document", "<Segments Count=\"1\"><Piece Count=\"0\"/></Segments>", true},
        {"a plain Slices document", "<Slices><Slice SliceNumber=\"1\"/></Slices>", true},
        {"a binary stream filled exactly", stream, true},
        {"an empty file", "", false},
        {"a binary stream cut short", stream.substr(0, stream.size() - 1), false},
        {"a binary stream with bytes beyond its records", stream + "x", false},
        {"a negative count", BinaryStream({-1}), false},
        {"a count beyond the file", BinaryStream({1}).substr(0, 8) + std::string(39, '\0'), false},
        {"an XML document of another kind", "<Other Count=\"1\"/>", false},
        {"text", "garbage that no drawing reader takes", false},
    };
    for (const Case& c : cases) {
        const auto path = scope.Native("case.draw");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(IsDrawFile(String(path.string())), c.drawing) << c.name;
    }
    EXPECT_FALSE(IsDrawFile(String(scope.Native("missing.draw").string())));
}

}  // namespace
