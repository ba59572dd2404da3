// The presentation setting's XML record: its layout, the full round trip,
// and what a record keeps when its element lacks a part.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <string>

#include "volume/presentation/PresentationSetting.h"

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// A setting in which every part differs from a constructed one.
PresentationSetting Full() {
    PresentationSetting setting;
    // The ampersand, quotes and angle brackets have to be escaped in XML, so the title fails to
    // come back if writing or reading skips that step.
    setting.Title = "Liver & \"vessels\" <arterial>";
    setting.Hotkey = 0x73;
    // The fractions used here, such as 12.5, 100.25 and 0.125, are exact in binary and short in
    // decimal, so values that have passed through text can be compared with == and need no
    // tolerance.
    setting.Settings.ClipSphereRadius = 12.5f;
    setting.Settings.Translate2D = glm::dvec2(100.25, -3.5);
    setting.Settings.Rotate3D = glm::dvec3(10.0, 20.0, 30.0);
    setting.Settings.UseNearPlane = true;
    setting.Settings.ClipPlaneActive = 2;
    setting.Settings.AreaOfInterestColor = Color(10, 20, 30, 255);
    setting.Lighting = LightingSettings::SceneDefaults();
    // Two different lights are changed, one in its flag and one in its colour, so the test notices
    // if lights are mixed up or restored from the defaults.
    setting.Lighting.Lights[4].Enabled = false;
    setting.Lighting.Lights[6].Diffuse = glm::vec3(0.5f, 0.25f, 0.125f);
    setting.Lighting.LightingShininess = 200.0f;
    setting.VolumeStatus.TextureIndex = 1;
    setting.VolumeStatus.TextureSettings.push_back(
        TextureSetting{String("ABCDEF"), true, 0.125f, 0.75f, 0.25f, 0.5f, {{0.5f, 1.0f, Color(1, 2, 3)}}});
    // These colours have to be opaque: an element colour reads back with alpha 255, so a
    // translucent one would break the round-trip comparison.
    setting.ElementStatuses = {{101, true, false, Color(255, 0, 0)}, {-7, false, true, Color(0, 128, 255)}};
    return setting;
}

std::string Print(const XMLDocument& document) {
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return printer.CStr();
}

// The document text of one setting saved under "Root".
std::string SavedText(const PresentationSetting& setting) {
    XMLDocument document;
    XMLElement* root = document.NewElement("Root");
    document.InsertEndChild(root);
    // A failed Save is recorded here, yet the text is still returned, so a caller's later
    // comparison may fail as a consequence.
    EXPECT_TRUE(PresentationSetting::Save(setting, document, root));
    return Print(document);
}

// Loads the first "PresentationSetting" below the root of the text.
bool LoadFirst(const std::string& text, PresentationSetting& setting) {
    XMLDocument document;
    EXPECT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    // A null cursor makes Load search from the start of the root's children. The document is gone
    // once this function returns, so what callers check afterwards must be held by the record
    // itself.
    const XMLElement* cursor = nullptr;
    return PresentationSetting::Load(setting, document.RootElement(), cursor);
}

}  // namespace

TEST(PresentationSettingXml, WritesTheAttributesAndThePartsInOrder) {
    XMLDocument document;
    // The saved text is parsed again before it is examined, so the attribute values below are
    // unescaped and the title can be compared in its plain form.
    ASSERT_EQ(document.Parse(SavedText(Full()).c_str()), tinyxml2::XML_SUCCESS);
    const XMLElement* element = document.RootElement()->FirstChildElement();
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->Name(), "PresentationSetting");
    const tinyxml2::XMLAttribute* attribute = element->FirstAttribute();
    std::string attributes;
    // Joining names and values in document order pins the order as well as the content. The hotkey
    // set as 0x73 appears in decimal, 115.
    for (; attribute; attribute = attribute->Next())
        attributes += std::string(attribute->Name()) + "=" + attribute->Value() + ";";
    EXPECT_EQ(attributes, "Version=1;Title=Liver & \"vessels\" <arterial>;Hotkey=115;");
    std::string children;
    // The same joining fixes the order of the parts; a part added to the record has to be added to
    // the expected string as well.
    for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        children += std::string(child->Name()) + ";";
    EXPECT_EQ(children, "Settings;Lighting;VolumeTextureStatus;ElementStatuses;");
    const XMLElement* statuses = element->FirstChildElement("ElementStatuses");
    EXPECT_STREQ(statuses->Attribute("Count"), "2");
    EXPECT_STREQ(statuses->FirstChildElement("Element")->Attribute("ElementUID"), "101");
}

TEST(PresentationSettingXml, AFullSettingRoundTrips) {
    const std::string text = SavedText(Full());
    // This record starts with constructed values, from which Full differs in every part, so a part
    // that Load skipped shows up as a difference.
    PresentationSetting read;
    ASSERT_TRUE(LoadFirst(text, read));
    const PresentationSetting expected = Full();
    EXPECT_EQ(read.Title, expected.Title);
    EXPECT_EQ(read.Hotkey, expected.Hotkey);
    EXPECT_EQ(read.Lighting, expected.Lighting);
    EXPECT_EQ(read.VolumeStatus, expected.VolumeStatus);
    EXPECT_EQ(read.ElementStatuses, expected.ElementStatuses);
    // The view settings are checked field by field for a few values; the rest is covered by saving
    // the record again and comparing the two texts, which reaches as far as the fields that Save
    // writes.
    EXPECT_EQ(read.Settings.ClipSphereRadius, 12.5f);
    EXPECT_EQ(read.Settings.Translate2D, glm::dvec2(100.25, -3.5));
    EXPECT_EQ(read.Settings.ClipPlaneActive, 2);
    EXPECT_TRUE(read.Settings.UseNearPlane);
    // Every field of every part: the record read writes the same document.
    EXPECT_EQ(SavedText(read), text);
}

TEST(PresentationSettingXml, ASettingWithoutPartsKeepsTheConstructedValues) {
    PresentationSetting read;
    ASSERT_TRUE(LoadFirst("<Root><PresentationSetting Title=\"Bare\" Hotkey=\"12\"/></Root>", read));
    EXPECT_EQ(read.Title, "Bare");
    EXPECT_EQ(read.Hotkey, 12);
    // The constructed values are spelled out as numbers here, so changing a default in the
    // constructor also changes what an older, sparser document means and fails this test.
    EXPECT_EQ(read.Settings.ClipSphereRadius, 25.0f);
    EXPECT_EQ(read.Settings.Translate2D, glm::dvec2(512.0, 512.0));
    EXPECT_EQ(read.Lighting, LightingSettings());
    EXPECT_EQ(read.VolumeStatus, VolumeTextureStatus());
    EXPECT_TRUE(read.ElementStatuses.empty());
    // Compared whole, through the document the constructed record writes.
    EXPECT_EQ(SavedText(read), SavedText([] {
                  // Title and Hotkey are the two values the parsed element supplied. Everything
                  // else on both sides has to come from the constructor.
                  PresentationSetting constructed;
                  constructed.Title = "Bare";
                  constructed.Hotkey = 12;
                  return constructed;
              }()));
}

TEST(PresentationSettingXml, EachPartIsFoundByItsNameWhateverTheOrder) {
    PresentationSetting read;
    // The parts stand in a different order from the one Save uses, and VolumeTextureStatus is left
    // out. A reader that stepped through the children by position would give the elements to the
    // wrong parts.
    ASSERT_TRUE(LoadFirst(
        "<Root><PresentationSetting>"
        "<ElementStatuses Count=\"1\"><Element ElementUID=\"5\" ShowLeft=\"1\" RenderColor=\"00FF00\"/></ElementStatuses>"
        "<Lighting LightingShininess=\"3\"/>"
        "<Settings ClipSphereRadius=\"4\"/>"
        "</PresentationSetting></Root>",
        read));
    EXPECT_EQ(read.Title, "");
    EXPECT_EQ(read.Hotkey, 0);
    EXPECT_EQ(read.Lighting.LightingShininess, 3.0f);
    EXPECT_EQ(read.Settings.ClipSphereRadius, 4.0f);
    ASSERT_EQ(read.ElementStatuses.size(), 1u);
    // Six hex digits without an alpha pair are a valid colour and give an opaque one. The absent
    // ShowRight reads as false.
    EXPECT_EQ(read.ElementStatuses[0], (ElementStatus{5, true, false, Color(0, 255, 0)}));
}

TEST(PresentationSettingXml, WithoutAFurtherElementLoadFailsAndLeavesTheRecord) {
    XMLDocument document;
    // The name matters for the first lookup, which skips Other. The next call takes the following
    // sibling, so Note is read as a setting with the title B.
    ASSERT_EQ(document.Parse("<Root><Other/><PresentationSetting Title=\"A\"/><Note Title=\"B\"/></Root>"),
              tinyxml2::XML_SUCCESS);
    const XMLElement* cursor = nullptr;
    PresentationSetting setting;
    ASSERT_TRUE(PresentationSetting::Load(setting, document.RootElement(), cursor));
    EXPECT_EQ(setting.Title, "A");
    ASSERT_TRUE(PresentationSetting::Load(setting, document.RootElement(), cursor));
    EXPECT_EQ(setting.Title, "B");
    // The cursor stands on the last child, so there is no sibling to move to; the title checked
    // next is still that of the previous read.
    EXPECT_FALSE(PresentationSetting::Load(setting, document.RootElement(), cursor));
    EXPECT_EQ(setting.Title, "B");
    EXPECT_FALSE(PresentationSetting::Save(Full(), document, nullptr));
}
