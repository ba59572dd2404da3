// The key material of the reference-data files: constant lengths, the escapes
// the element constant carries, and the pass phrases and salts built from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <cctype>
#include <string>

#include "anatomy/reference/ReferenceKeyMaterial.h"
#include "anatomy/reference/ReferenceKeys.h"

namespace {

// Taking the array by reference lets the compiler deduce N, which counts the closing NUL. N - 1
// drops it, and the explicit length keeps the copy from stopping early at a NUL inside the text:
// an array of 44 chars gives a string of 43.
template <std::size_t N>
std::string Constant(const char (&text)[N]) {
    return std::string(text, N - 1);
}

bool Printable(const std::string& text) {
    // Accepts codes 32 to 126. A byte above 127 fails on either kind of char: it is negative where
    // char is signed, and not below 127 where it is unsigned.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c < 127; });
}

TEST(ReferenceKeys, ConstantsHaveTheirLengths) {
    EXPECT_EQ(Constant(referencekeys::ElementsKey).size(), 43u);
    EXPECT_EQ(Constant(referencekeys::BodyAreasKey).size(), 40u);
    EXPECT_EQ(Constant(referencekeys::TumorStagesKey).size(), 41u);
    EXPECT_EQ(Constant(referencekeys::HierarchiesKey).size(), 40u);
    EXPECT_EQ(Constant(referencekeys::DiagnosticInformationKey).size(), 40u);
}

TEST(ReferenceKeys, ElementConstantHoldsOneTabOneReturnAndTwoBells) {
    const std::string key = Constant(referencekeys::ElementsKey);
    EXPECT_EQ(std::count(key.begin(), key.end(), '\t'), 1);
    EXPECT_EQ(std::count(key.begin(), key.end(), '\r'), 1);
    EXPECT_EQ(std::count(key.begin(), key.end(), '\a'), 2);
    std::string rest = key;
    // Takes out the four escapes counted above (1 + 1 + 2), so 39 of the 43 characters are left
    // for the printable check.
    std::erase_if(rest, [](char c) { return c == '\t' || c == '\r' || c == '\a'; });
    EXPECT_TRUE(Printable(rest));
    EXPECT_TRUE(Printable(Constant(referencekeys::BodyAreasKey)));
    EXPECT_TRUE(Printable(Constant(referencekeys::TumorStagesKey)));
}

// Holds the two functions as pointers, so they run inside the test and not while the cases are
// being registered.
struct Material {
    const char* name;
    String (*passPhrase)();
    String (*salt)();
    std::string constant;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of the bytes of the struct.
void PrintTo(const Material& material, std::ostream* out) { *out << material.name; }

class KeyMaterial : public testing::TestWithParam<Material> {};

TEST_P(KeyMaterial, PassPhraseIsTheFirst32CharactersAndSaltTheUpperCaseDigest) {
    const Material& m = GetParam();
    // The constants have 40 to 43 characters, so this also shows that the last 8 to 11 are left
    // out of the pass phrase.
    EXPECT_EQ(std::string(m.passPhrase()), m.constant.substr(0, 32));
    const std::string salt = m.salt();
    // 64 hexadecimal digits stand for 32 bytes. The check below looks at the form of the digits
    // and their upper case, not at their value.
    ASSERT_EQ(salt.size(), 64u);
    EXPECT_TRUE(std::all_of(salt.begin(), salt.end(), [](char c) { return std::isdigit(c) || (c >= 'A' && c <= 'F'); }))
        << salt;
}

INSTANTIATE_TEST_SUITE_P(
    Files, KeyMaterial,
    testing::Values(Material{"Elements", ElementsPassPhrase, ElementsSalt, Constant(referencekeys::ElementsKey)},
                    Material{"BodyAreas", BodyAreasPassPhrase, BodyAreasSalt, Constant(referencekeys::BodyAreasKey)},
                    Material{"TumorStages", TumorStagesPassPhrase, TumorStagesSalt,
                             Constant(referencekeys::TumorStagesKey)},
                    Material{"Hierarchies", HierarchiesPassPhrase, HierarchiesSalt,
                             Constant(referencekeys::HierarchiesKey)},
                    Material{"DiagnosticInformation", DiagnosticInformationPassPhrase, DiagnosticInformationSalt,
                             Constant(referencekeys::DiagnosticInformationKey)}),
    [](const testing::TestParamInfo<Material>& info) { return std::string(info.param.name); });

TEST(ReferenceKeys, SaltsDifferBetweenFilesAndCipherIsAes) {
    EXPECT_NE(ElementsSalt(), BodyAreasSalt());
    EXPECT_NE(HierarchiesSalt(), DiagnosticInformationSalt());
    EXPECT_EQ(ReferenceDataCipherName(), "aes-256-cbc");
}

}  // namespace
