// The lighting record: its two sets of defaults, the "Lighting" element as
// written, and the reader's rules for lights, vectors, flags and cursor.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "volume/lighting/LightingSettings.h"

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// With the default tolerance of 0 the components must match exactly, which suits values that were
// copied or that a float holds exactly. Values that went through six-decimal text need a
// tolerance.
void ExpectVec3(const glm::vec3& actual, const glm::vec3& expected, double tolerance = 0.0) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A record in which every field differs from both sets of defaults and
// from every other field.
LightingSettings Distinct() {
    LightingSettings lighting;
    for (int i = 0; i < LightingSettings::LightCount; ++i) {
        LightingSettings::Light& light = lighting.Lights[std::size_t(i)];
        const float k = float(i);
        // Lights 1, 4 and 7 are off and the others on, so a reader that ignored the flag or
        // shifted the lights by one would be noticed.
        light.Enabled = i % 3 != 1;
        // For light 7 this gives about (-5.345678, 7003.5, -6.999875): negative, large and
        // fractional numbers in one vector, with y the largest value the text has to carry.
        light.Position = glm::vec3(-12.345678f + k, 1000.5f * k, 0.000125f - k);
        light.Diffuse = glm::vec3(0.1f * k, 0.25f, 0.9f);
        light.Specular = glm::vec3(0.3f, 0.03f * k, 0.7f);
        light.DiffuseContribution = 0.111111f * k;
        light.SpecularContribution = 0.9f - 0.1f * k;
    }
    lighting.LightingAmbient = glm::vec3(0.2f, 0.4f, 0.6f);
    lighting.LightingAmbientContribution = 0.33f;
    lighting.LightingShininess = 200.0f;
    return lighting;
}

// Writes the record under a "Root" element and parses the printed text back.
void WriteAndParse(const LightingSettings& lighting, XMLDocument& reread) {
    // This document dies with the call, while the parsed one belongs to the caller, so element
    // pointers taken from it stay valid. The function returns void because the ASSERT macros need
    // that.
    XMLDocument document;
    XMLElement* root = document.NewElement("Root");
    document.InsertEndChild(root);
    ASSERT_TRUE(lighting.WriteXml(document, root));
    // Going through printed text tests what a file would hold; reading the nodes in memory would
    // skip escaping and parsing.
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    ASSERT_EQ(reread.Parse(printer.CStr()), tinyxml2::XML_SUCCESS);
}

// The root of a document "<Root>body</Root>".
const XMLElement* Parse(XMLDocument& document, const std::string& body) {
    // The returned root belongs to the document passed in, which must outlive it. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(document.Parse(("<Root>" + body + "</Root>").c_str()), tinyxml2::XML_SUCCESS);
    return document.RootElement();
}

// Reads the first "Lighting" element of the body into `lighting`.
bool ReadBody(const std::string& body, LightingSettings& lighting) {
    XMLDocument document;
    // A null cursor makes ReadXml search for "Lighting" by name. The cursor is dropped here
    // because it would point into the document that ends with this call.
    const XMLElement* cursor = nullptr;
    return lighting.ReadXml(Parse(document, body), cursor);
}

// One light's element with every attribute given.
std::string LightElement(const std::string& enabled, const std::string& position) {
    // The numbers 0.5, 0.25 and 0.125 are exact in binary, so tests can compare them without a
    // tolerance. The doubled backslash is a single one in the text, the separator between vector
    // parts.
    return "<Light Enabled=\"" + enabled + "\" Position=\"" + position +
           "\" Diffuse=\"0.5\\0.5\\0.5\" Specular=\"0.25\\0.25\\0.25\" DiffuseContribution=\"0.5\""
           " SpecularContribution=\"0.125\"/>";
}

// A set of defaults: every light enabled and white, placed at its position,
// with white ambient light.
struct WhiteLights {
    // Points to one position for each of the LightCount lights. The array stays the caller's and
    // must live until the check is done.
    const glm::vec3* positions;
    float diffuseContribution;
    float specularContribution;
    float ambientContribution;
    float shininess;
};

// Compares exactly: the expected numbers are the same float literals as the defaults, with no text
// in between. The trace names the light, since the failing line is the same for all of them.
void ExpectWhiteLights(const LightingSettings& lighting, const WhiteLights& expected) {
    for (int i = 0; i < LightingSettings::LightCount; ++i) {
        SCOPED_TRACE("light " + std::to_string(i));
        const LightingSettings::Light& light = lighting.Lights[std::size_t(i)];
        EXPECT_TRUE(light.Enabled);
        ExpectVec3(light.Position, expected.positions[i]);
        ExpectVec3(light.Diffuse, glm::vec3(1.0f));
        ExpectVec3(light.Specular, glm::vec3(1.0f));
        EXPECT_EQ(light.DiffuseContribution, expected.diffuseContribution);
        EXPECT_EQ(light.SpecularContribution, expected.specularContribution);
    }
    ExpectVec3(lighting.LightingAmbient, glm::vec3(1.0f));
    EXPECT_EQ(lighting.LightingAmbientContribution, expected.ambientContribution);
    EXPECT_EQ(lighting.LightingShininess, expected.shininess);
}

}  // namespace

TEST(LightingDefaults, TheConstructorLightsEveryLightWhiteAtTheOrigin) {
    glm::vec3 origins[LightingSettings::LightCount];
    // Filled explicitly, because glm's default constructor may leave the components uninitialised.
    std::fill(std::begin(origins), std::end(origins), glm::vec3(0.0f));
    ExpectWhiteLights(LightingSettings(), {origins, 0.75f, 0.25f, 0.5f, 32.0f});
}

TEST(LightingDefaults, CurrentLightingStartsWithTheConstructorValues) {
    // Every test runs in a process of its own, so nothing has changed the
    // live record since static initialisation.
    EXPECT_EQ(CurrentLighting.Copy(), LightingSettings());
}

TEST(LightingDefaults, SetDefaultsPutsTheLightsOnTheCornersOfTheCube) {
    // Bits 0, 1 and 2 of the index make x, y and z negative. Light 5 is binary 101, so x and z are
    // negative and y is not: (-500, 500, -500).
    const glm::vec3 corners[LightingSettings::LightCount] = {
        {500, 500, 500},   {-500, 500, 500},   {500, -500, 500},   {-500, -500, 500},
        {500, 500, -500},  {-500, 500, -500},  {500, -500, -500},  {-500, -500, -500}};
    // Starts from a record far from the defaults, so a number that SetDefaults failed to write
    // would keep its old value and show up below.
    CurrentLighting.Set(Distinct());
    LightingSettings::SetDefaults();
    ExpectWhiteLights(CurrentLighting.Copy(), {corners, 0.05f, 0.05f, 0.75f, 20.0f});
}

TEST(LightingXml, WritesTheAttributesInTheirTextForms) {
    XMLDocument document;
    WriteAndParse(LightingSettings::SceneDefaults(), document);
    const XMLElement* element = document.RootElement()->FirstChildElement("Lighting");
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->Attribute("Version"), "1");
    EXPECT_STREQ(element->Attribute("LightingAmbient"), "1.000000\\1.000000\\1.000000");
    EXPECT_STREQ(element->Attribute("LightingAmbientContribution"), "0.750000");
    EXPECT_STREQ(element->Attribute("LightingShininess"), "20.000000");
    // Taken without a name, so the check on "Light" also proves that nothing stands before the
    // first light.
    const XMLElement* light = element->FirstChildElement();
    ASSERT_NE(light, nullptr);
    EXPECT_STREQ(light->Name(), "Light");
    EXPECT_STREQ(light->Attribute("Enabled"), "1");
    EXPECT_STREQ(light->Attribute("Position"), "500.000000\\500.000000\\500.000000");
    EXPECT_STREQ(light->Attribute("Diffuse"), "1.000000\\1.000000\\1.000000");
    EXPECT_STREQ(light->Attribute("Specular"), "1.000000\\1.000000\\1.000000");
    EXPECT_STREQ(light->Attribute("DiffuseContribution"), "0.050000");
    EXPECT_STREQ(light->Attribute("SpecularContribution"), "0.050000");
    // Counts children of any name: eight means one element per light and nothing else beside them.
    int lights = 0;
    for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        ++lights;
    EXPECT_EQ(lights, 8);
}

TEST(LightingXml, AWrittenRecordReadsBackToSixDecimals) {
    const LightingSettings original = Distinct();
    XMLDocument document;
    WriteAndParse(original, document);
    LightingSettings read;
    const XMLElement* cursor = nullptr;
    ASSERT_TRUE(read.ReadXml(document.RootElement(), cursor));
    // After a successful read the cursor rests on the element that was read, which is where the
    // next call goes on from.
    EXPECT_EQ(cursor, document.RootElement()->FirstChildElement("Lighting"));
    for (int i = 0; i < LightingSettings::LightCount; ++i) {
        SCOPED_TRACE("light " + std::to_string(i));
        const LightingSettings::Light& expected = original.Lights[std::size_t(i)];
        const LightingSettings::Light& light = read.Lights[std::size_t(i)];
        EXPECT_EQ(light.Enabled, expected.Enabled);
        // The tolerance comes to 0.008. Floats between 4096 and 8192 lie about 0.0005 apart, so
        // the 1e-6 used for the small fields would be finer than y can resolve.
        ExpectVec3(light.Position, expected.Position, 1e-6 * 8000);  // six decimals of a float near 7000
        ExpectVec3(light.Diffuse, expected.Diffuse, 1e-6);
        ExpectVec3(light.Specular, expected.Specular, 1e-6);
        EXPECT_NEAR(light.DiffuseContribution, expected.DiffuseContribution, 1e-6);
        EXPECT_NEAR(light.SpecularContribution, expected.SpecularContribution, 1e-6);
    }
    ExpectVec3(read.LightingAmbient, original.LightingAmbient, 1e-6);
    EXPECT_NEAR(read.LightingAmbientContribution, original.LightingAmbientContribution, 1e-6);
    // Only the renderer clamps the shininess; the record keeps it as given.
    EXPECT_EQ(read.LightingShininess, 200.0f);
    // Checks the text as well, so a clamp made while writing could not hide behind the value read
    // back.
    EXPECT_STREQ(document.RootElement()->FirstChildElement("Lighting")->Attribute("LightingShininess"),
                 "200.000000");
}

TEST(LightingXml, LightElementsFillTheLightsFromTheFirstOnAndLeaveTheRest) {
    const LightingSettings before = LightingSettings::SceneDefaults();
    LightingSettings lighting = before;
    ASSERT_TRUE(ReadBody("<Lighting LightingShininess=\"8\">" + LightElement("1", "1\\2\\3") +
                             LightElement("1", "4\\5\\6") + LightElement("1", "7\\8\\9") + "</Lighting>",
                         lighting));
    for (int i = 0; i < 3; ++i) {
        const LightingSettings::Light& light = lighting.Lights[std::size_t(i)];
        // Light i expects 3i+1, 3i+2 and 3i+3, so light 2 gets 7, 8 and 9, as in the third
        // element. A swapped or skipped element would give other numbers.
        ExpectVec3(light.Position, glm::vec3(float(3 * i + 1), float(3 * i + 2), float(3 * i + 3)));
        ExpectVec3(light.Diffuse, glm::vec3(0.5f));
        EXPECT_EQ(light.SpecularContribution, 0.125f);
    }
    for (int i = 3; i < LightingSettings::LightCount; ++i)
        EXPECT_EQ(lighting.Lights[std::size_t(i)], before.Lights[std::size_t(i)]) << "light " << i;
    EXPECT_EQ(lighting.LightingShininess, 8.0f);
}

TEST(LightingXml, LightsAfterTheFirstAreTheFollowingElementsWhateverTheirName) {
    LightingSettings lighting = LightingSettings::SceneDefaults();
    // The first light is the first "Light"; the "Lamp" after it is light 1.
    ASSERT_TRUE(ReadBody("<Lighting><Note/>" + LightElement("1", "1\\1\\1") +
                             "<Lamp Enabled=\"1\" Position=\"2\\2\\2\"/></Lighting>",
                         lighting));
    ExpectVec3(lighting.Lights[0].Position, glm::vec3(1.0f));
    ExpectVec3(lighting.Lights[1].Position, glm::vec3(2.0f));
    // A missing attribute is empty text: a black light that contributes nothing.
    ExpectVec3(lighting.Lights[1].Diffuse, glm::vec3(0.0f));
    // The scene defaults had 0.05 here, so 0 shows that a missing attribute overwrites the old
    // value. That differs from a light without an element, such as light 2 below, which keeps
    // everything.
    EXPECT_EQ(lighting.Lights[1].DiffuseContribution, 0.0f);
    ExpectVec3(lighting.Lights[2].Position, glm::vec3(500.0f, -500.0f, 500.0f));
}

TEST(LightingXml, LightVectorsReadEachNumericPartIntoItsOwnComponent) {
    struct Case {
        const char* text;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {"7\\abc\\9", {7, 0, 9}},          // a part that is no number is 0, the others keep their place
        {"x\\2\\3", {0, 2, 3}},
        {"1\\2", {1, 2, 0}},               // missing parts are 0
        {"", {0, 0, 0}},
        {"1\\2\\3\\4\\5", {1, 2, 3}},      // parts past the third do not matter
        {"-1.5\\2e2\\0.25", {-1.5f, 200, 0.25f}},
        {" 1.5\\+2\\3", {1.5f, 2, 3}},     // the number test accepts a blank and a sign; so does the value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The constructor puts the lights at the origin with white diffuse colour. A part expected
        // to be 0 therefore proves little in Position, but in Diffuse it shows that the 1 was
        // really replaced.
        LightingSettings lighting;
        ASSERT_TRUE(ReadBody(std::string("<Lighting><Light Enabled=\"1\" Position=\"") + c.text + "\" Diffuse=\"" +
                                 c.text + "\"/></Lighting>",
                             lighting));
        ExpectVec3(lighting.Lights[0].Position, c.expected);
        ExpectVec3(lighting.Lights[0].Diffuse, c.expected);
    }
}

TEST(LightingXml, TheAmbientColourReadsLikeAnyVectorText) {
    LightingSettings lighting;
    // The middle part is no number and becomes 0 while 0.25 stays in the third place. The
    // contribution "abc" also reads as 0 and replaces the constructor's 0.5.
    ASSERT_TRUE(ReadBody("<Lighting LightingAmbient=\"0.5\\x\\0.25\" LightingAmbientContribution=\"abc\"/>",
                         lighting));
    ExpectVec3(lighting.LightingAmbient, glm::vec3(0.5f, 0.0f, 0.25f));
    EXPECT_EQ(lighting.LightingAmbientContribution, 0.0f);
    // Without "Light" children every light keeps its values.
    EXPECT_EQ(lighting.Lights, LightingSettings().Lights);
}

TEST(LightingXml, ALightIsEnabledOnlyByANonZeroInteger) {
    struct Case {
        const char* attribute;  // null: no attribute
        bool enabled;
    };
    const Case cases[] = {{"1", true}, {"2", true}, {"-1", true}, {"0", false},
                          {nullptr, false}, {"", false}, {"yes", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute ? c.attribute : "(missing)");
        // The constructor enables every light, so each case that expects false shows that the
        // reader switched the light off, even where the attribute is missing.
        LightingSettings lighting;
        const std::string enabled = c.attribute ? std::string(" Enabled=\"") + c.attribute + "\"" : "";
        ASSERT_TRUE(ReadBody("<Lighting><Light" + enabled + " Position=\"1\\2\\3\"/></Lighting>", lighting));
        EXPECT_EQ(lighting.Lights[0].Enabled, c.enabled);
        // There is no element for light 1, so it stays enabled whatever light 0 was given.
        EXPECT_TRUE(lighting.Lights[1].Enabled);
    }
}

TEST(LightingXml, TheCursorTakesTheNextSiblingAndFailsWithoutChangingTheRecord) {
    XMLDocument document;
    const XMLElement* root = Parse(document,
                                   "<Other/><Lighting LightingShininess=\"5\"/>"
                                   "<Settings LightingShininess=\"6\"/>");
    LightingSettings lighting;
    const XMLElement* cursor = nullptr;
    // The first call starts from a null cursor, passes over "Other" and finds "Lighting" by name.
    ASSERT_TRUE(lighting.ReadXml(root, cursor));
    EXPECT_EQ(lighting.LightingShininess, 5.0f);
    // From a set cursor the name no longer matters: the next sibling is "Settings", and its 6
    // replaces the 5.
    ASSERT_TRUE(lighting.ReadXml(root, cursor));
    EXPECT_EQ(lighting.LightingShininess, 6.0f);
    EXPECT_STREQ(cursor->Name(), "Settings");

    const LightingSettings before = lighting;
    // Nothing follows "Settings", so the read fails and the record must still equal the copy taken
    // just before.
    EXPECT_FALSE(lighting.ReadXml(root, cursor));
    EXPECT_EQ(lighting, before);

    LightingSettings fresh;
    const XMLElement* none = nullptr;
    XMLDocument empty;
    // With a null cursor "Settings" is not accepted in place of "Lighting"; only a later call
    // takes an element of another name. A null parent fails the same way, and neither call touches
    // the record.
    EXPECT_FALSE(fresh.ReadXml(Parse(empty, "<Settings/>"), none));
    EXPECT_FALSE(fresh.ReadXml(nullptr, none));
    EXPECT_EQ(fresh, LightingSettings());
}
