// The draw settings record: its defaults and the "Settings" element of the
// presentation documents.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <vector>

#include "gl/view/CurrentDrawSettings.h"
#include "gl/view/DrawSettingsTestSupport.h"

using drawsettingstest::Distinct;
using drawsettingstest::SixDecimals;

namespace {

// Writes the record into a document and gives the document's text.
String WriteToText(const CurrentDrawSettings& record) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("PresentationSetting");
    // NewElement only creates the element; it is printed only once it is linked into the tree. The
    // document owns its memory either way.
    document.InsertEndChild(root);
    // EXPECT and not ASSERT, because gtest's ASSERT macros work only in functions that return
    // void, and this one returns the text.
    EXPECT_TRUE(record.WriteXml(document, root));
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // The characters behind CStr belong to the printer, which dies on return, so the bare pointer
    // must not leave this function.
    return String(printer.CStr());
}

// Reads the first "Settings" element of a document text into the record.
bool ReadFromText(const String& text, CurrentDrawSettings& record) {
    tinyxml2::XMLDocument document;
    EXPECT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
    // A null cursor asks for the first "Settings" child. It is local, so a second call starts from
    // the front again; a test that walks over several elements has to keep its own cursor and
    // document.
    const tinyxml2::XMLElement* cursor = nullptr;
    return record.ReadXml(document.RootElement(), cursor);
}

}  // namespace

// Pins what the constructor sets. SetDefaults is tested apart because it gives another clip sphere
// radius.
TEST(DrawSettingsDefaults, AFreshRecordHasTheDocumentedValues) {
    const CurrentDrawSettings r;
    EXPECT_TRUE(r.ClipPlaneLock);
    EXPECT_EQ(r.ClipPlaneActive, -1);
    // With no direction chosen (-1) the normal is the one that ClipPlaneDirectionNormal gives for
    // "None".
    EXPECT_EQ(r.ClipPlaneNormal, glm::dvec4(0, 0, 1, 1));
    EXPECT_EQ(r.ClipPlanePosition, glm::dvec4(0.5, 0.5, 0.5, 1));
    EXPECT_FALSE(r.ClipSphereActive);
    EXPECT_EQ(r.ClipSphereCenter, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(r.ClipSphereRadius, 25.0f);
    EXPECT_EQ(r.ViewScale, glm::dmat4(1.0));
    EXPECT_EQ(r.Translate3D, glm::dvec3(0.0));
    EXPECT_EQ(r.Rotate3D, glm::dvec3(0.0));
    EXPECT_EQ(r.Rotate3DPrecession, glm::dvec3(0.0));
    EXPECT_EQ(r.Origin, glm::dmat4(1.0));
    EXPECT_EQ(r.LocalView, glm::dmat4(1.0));
    EXPECT_TRUE(r.UseConfocal);
    EXPECT_EQ(r.Confocal, 0.0f);
    EXPECT_FALSE(r.UseNearPlane);
    EXPECT_EQ(r.NearPlane, 0.0f);
    EXPECT_EQ(r.Opacity3DBezier, 0.75f);
    // The f suffix matters: 0.04 rounds differently as float and as double, so comparing this
    // float with the double 0.04 would fail. 0.75 is exact in both.
    EXPECT_EQ(r.Opacity3DScan, 0.04f);
    EXPECT_FALSE(r.EnabledPrecess);
    EXPECT_FALSE(r.EnabledSpin);
    EXPECT_TRUE(r.ClampRotationToggle);
    EXPECT_TRUE(r.ClampScrollToggle);
    EXPECT_EQ(r.SliceCoords, glm::dvec4(0, 0, 0, 1));
    EXPECT_EQ(r.HoverCoords, glm::dvec4(0, 0, 0, 1));
    EXPECT_EQ(r.Translate2D, glm::dvec2(512, 512));
    EXPECT_EQ(r.Rotate2DDegrees, 0.0);
    EXPECT_EQ(r.Zoom2D, glm::vec3(1, 1, 256));
    EXPECT_FALSE(r.Zoom2DLinked);
    EXPECT_FALSE(r.Flip2D.x);
    EXPECT_FALSE(r.Flip2D.y);
    EXPECT_EQ(r.Opacity2DBezierLeft, 0.5f);
    EXPECT_EQ(r.Opacity2DBezierRight, 0.5f);
    EXPECT_EQ(r.Opacity2DScanLeft, 1.0f);
    EXPECT_EQ(r.Opacity2DScanRight, 1.0f);
    EXPECT_TRUE(r.Enabled2D);
    EXPECT_FALSE(r.Enabled3D);
    EXPECT_FALSE(r.EnableMouseScroll);
    EXPECT_FALSE(r.EnabledAOI);
    EXPECT_EQ(r.AreaOfInterestColor, Color(128, 128, 255, 255));
    EXPECT_FALSE(r.QUVSphereActive);
    // Unlike the clip sphere, whose centre has z = 1, this one starts at z = 0.
    EXPECT_EQ(r.QUVSphereCenter, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(r.QUVSphereRadius, 25.0f);
    EXPECT_EQ(r.DisplacementAmplitude, 0.0f);
    EXPECT_EQ(r.DisplacementSlopeEdge, 0.0f);
    EXPECT_EQ(r.DisplacementLocation, glm::dvec4(0, 0, 0, 1));
    EXPECT_FALSE(r.EnabledDrawMode);
    EXPECT_FALSE(r.EnabledDrawModeErase);
    EXPECT_EQ(r.DrawModeLineWidth, 3.0f);
    EXPECT_FALSE(r.RecenterMode || r.PanMode || r.RotateMode || r.AlignMode || r.AlignTextureMode ||
                 r.SpareMode);
    EXPECT_FALSE(r.EnabledFreeLook);
    EXPECT_TRUE(r.VolumeUseLuminance);
    EXPECT_FALSE(r.VolumeUseNormals);
    EXPECT_EQ(r.VolumeNormalGradientInfluence, 0.15f);
    EXPECT_FALSE(r.VolumeUsePreInt);
    EXPECT_FALSE(r.VolumeUseStipple);
    EXPECT_TRUE(r.ShowTooltips);
    EXPECT_FALSE(r.ShowCoordinates);
}

TEST(DrawSettingsDefaults, SetDefaultsZeroesTheClipSphereRadiusAndKeepsTheSpareMode) {
    // Starting from a record with every field off its default makes a field that SetDefaults skips
    // stand out.
    CurrentDrawSettings r = Distinct(1);
    r.SetDefaults();
    const CurrentDrawSettings fresh;
    drawsettingstest::ExpectSwitchedFieldsEqual(r, fresh);
    drawsettingstest::ExpectQuvSphereEqual(r, fresh);
    // The expected record is a fresh one with the radius changed to 0, so the one known difference
    // does not hide others. A tolerance of 0 below asks for equal numbers.
    CurrentDrawSettings expected = fresh;
    expected.ClipSphereRadius = 0.0f;
    drawsettingstest::ExpectBlendedFieldsNear(r, expected, 0.0);
    EXPECT_EQ(r.ClipSphereRadius, 0.0f) << "a fresh record has 25";
    // The comparison helpers leave out both animation flags and the spare mode, so these are
    // checked by hand. Distinct turned all three on: the first two must go off, and the spare mode
    // must stay as it was.
    EXPECT_FALSE(r.EnabledPrecess);
    EXPECT_FALSE(r.EnabledSpin);
    EXPECT_TRUE(r.SpareMode);
}

TEST(DrawSettingsDefaults, CopyFromTakesEveryFieldIncludingTheSpareMode) {
    CurrentDrawSettings copy;
    const CurrentDrawSettings source = Distinct(3);
    // The copy starts fresh and the source differs from that in every field, so a field left out
    // of CopyFrom keeps its default and fails below.
    copy.CopyFrom(source);
    drawsettingstest::ExpectBlendedFieldsNear(copy, source, 0.0);
    drawsettingstest::ExpectSwitchedFieldsEqual(copy, source);
    drawsettingstest::ExpectQuvSphereEqual(copy, source);
    // The helpers compare only red, green and blue, so alpha needs its own check: the 40 set by
    // Distinct must arrive.
    EXPECT_EQ(copy.AreaOfInterestColor.a, source.AreaOfInterestColor.a);
    EXPECT_TRUE(copy.SpareMode && copy.EnabledSpin && copy.EnabledPrecess);
}

TEST(DrawSettingsXml, RoundTripKeepsEveryFieldToSixDecimals) {
    const CurrentDrawSettings written = Distinct(1);
    CurrentDrawSettings read;
    ASSERT_TRUE(ReadFromText(WriteToText(written), read));
    // The text holds six decimals, so equality cannot be asked for. Rotate2DDegrees is 0.5 + 94 *
    // 0.0123456789 = 1.6604938166 and is stored as 1.660494, about 1.8e-7 off, while the helper
    // allows 2e-6 * 2.66, about 5.3e-6.
    drawsettingstest::ExpectBlendedFieldsNear(read, written, SixDecimals);
    drawsettingstest::ExpectSwitchedFieldsEqual(read, written, SixDecimals);
    drawsettingstest::ExpectQuvSphereEqual(read, written, SixDecimals);
    EXPECT_TRUE(read.EnabledPrecess);
    EXPECT_TRUE(read.EnabledSpin);
    // Alpha 40 was written, yet reading gives an opaque colour.
    EXPECT_EQ(read.AreaOfInterestColor.a, 255) << "the stored alpha is not read back";
    // The written record had this flag on and the reading one started with it off, so it shows
    // that neither step carried it over.
    EXPECT_FALSE(read.SpareMode) << "the spare mode is not saved";
    // Six decimals, not more: the doubles come back rounded.
    EXPECT_NE(read.Rotate2DDegrees, written.Rotate2DDegrees);
}

TEST(DrawSettingsXml, ElementTextHasEveryAttributeInOrder) {
    const String text = WriteToText(CurrentDrawSettings());
    EXPECT_EQ(text.Find("<PresentationSetting>"), 0u) << "no XML declaration before the root";
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    // The pointer refers into the document, which has to outlive every use of it.
    const tinyxml2::XMLElement* settings = document.RootElement()->FirstChildElement("Settings");
    ASSERT_NE(settings, nullptr);
    // The order is part of the check, so a new saved field must be added here at the place where
    // it is written. SpareMode is absent because it is not saved.
    const std::vector<String> expected = {
        "Version", "ClipPlaneLock", "ClipPlaneActive", "ClipPlaneNormal", "ClipPlanePosition",
        "ClipSphereActive", "ClipSphereCenter", "ClipSphereRadius", "ViewScale", "Translate3D", "Rotate3D",
        "Rotate3DPrecession", "Origin", "LocalView", "UseConfocal", "Confocal", "UseNearPlane", "NearPlane",
        "Opacity3DBezier", "Opacity3DScan", "EnabledPrecess", "EnabledSpin", "ClampRotationToggle",
        "ClampScrollToggle", "SliceCoords", "HoverCoords", "Translate2D", "Rotate2DDegrees", "Zoom2D",
        "Zoom2DLinked", "Flip2D.x", "Flip2D.y", "Opacity2DBezierLeft", "Opacity2DBezierRight",
        "Opacity2DScanLeft", "Opacity2DScanRight", "Enabled2D", "Enabled3D", "EnableMouseScroll",
        "EnabledAOI", "AreaOfInterestColor", "QUVSphereActive", "QUVSphereCenter", "QUVSphereRadius",
        "DisplacementAmplitude", "DisplacementSlopeEdge", "DisplacementLocation", "EnabledDrawMode",
        "EnabledDrawModeErase", "DrawModeLineWidth", "RecenterMode", "PanMode", "RotateMode", "AlignMode",
        "AlignTextureMode", "EnabledFreeLook", "VolumeUseLuminance", "VolumeUseNormals",
        "VolumeNormalGradientInfluence", "VolumeUsePreInt", "VolumeUseStipple", "ShowTooltips",
        "ShowCoordinates"};
    std::vector<String> names;
    // The walk follows the order in the text. Comparing whole lists catches a missing, an extra
    // and a moved attribute alike.
    for (const tinyxml2::XMLAttribute* a = settings->FirstAttribute(); a; a = a->Next()) names.emplace_back(a->Name());
    EXPECT_EQ(names, expected);

    // One sample or more for each kind of value: flags as 1 or 0, numbers with six decimals,
    // vectors and matrices joined by a single backslash (doubled here by C++ escaping), and the
    // colour as hex bytes in the order red, green, blue, alpha, so 128, 128, 255, 255 becomes
    // 8080FFFF.
    const struct {
        const char* name;
        const char* value;
    } values[] = {
        {"Version", "1"},
        {"ClipPlaneLock", "1"},
        {"ClipPlaneActive", "-1"},
        {"ClipPlaneNormal", "0.000000\\0.000000\\1.000000\\1.000000"},
        {"ClipSphereCenter", "0.000000\\0.000000\\1.000000\\1.000000"},
        {"ClipSphereRadius", "25.000000"},
        {"ViewScale", "1.000000\\0.000000\\0.000000\\0.000000\\0.000000\\1.000000\\0.000000\\0.000000\\"
                      "0.000000\\0.000000\\1.000000\\0.000000\\0.000000\\0.000000\\0.000000\\1.000000"},
        {"Translate3D", "0.000000\\0.000000\\0.000000"},
        {"Opacity3DScan", "0.040000"},
        {"EnabledSpin", "0"},
        {"Translate2D", "512.000000\\512.000000"},
        {"Rotate2DDegrees", "0.000000"},
        {"Zoom2D", "1.000000\\1.000000\\256.000000"},
        {"AreaOfInterestColor", "8080FFFF"},
        {"DrawModeLineWidth", "3.000000"},
    };
    // Attribute returns null for an absent name. EXPECT_STREQ reports that as a mismatch, where
    // building a string from it could crash.
    for (const auto& v : values) EXPECT_STREQ(settings->Attribute(v.name), v.value) << v.name;
}

TEST(DrawSettingsXml, WriteAppendsAsTheLastChildAndNeedsAParent) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("PresentationSetting");
    document.InsertEndChild(root);
    // An element that is already there tells appending from inserting in front.
    root->InsertEndChild(document.NewElement("Lighting"));
    const CurrentDrawSettings record;
    ASSERT_TRUE(record.WriteXml(document, root));
    EXPECT_STREQ(root->LastChildElement()->Name(), "Settings");
    EXPECT_STREQ(root->FirstChildElement()->Name(), "Lighting");
    // A null parent is reported by the return value, so callers must check it.
    EXPECT_FALSE(record.WriteXml(document, nullptr));
}

TEST(DrawSettingsXml, AMissingAttributeReadsAsEmptyText) {
    // A missing attribute is not the field's default: it is read as empty
    // text. ClipPlaneActive 0 then turns the clip plane on.
    CurrentDrawSettings read = Distinct(2);
    // The record starts with values unlike the expected ones, ClipPlaneActive 4 for instance, so
    // the zeros below must come from the read and are not left over.
    ASSERT_TRUE(ReadFromText("<P><Settings Version=\"1\" Enabled3D=\"1\"/></P>", read));
    EXPECT_EQ(read.ClipPlaneActive, 0);
    EXPECT_FALSE(read.ClipPlaneLock) << "a fresh record has true";
    EXPECT_FALSE(read.UseConfocal);
    EXPECT_FALSE(read.Enabled2D);
    EXPECT_FALSE(read.ShowTooltips);
    EXPECT_FALSE(read.EnabledSpin);
    EXPECT_TRUE(read.Enabled3D) << "present attributes are still read";
    // Missing components of a four-part vector come from (0, 0, 0, 1), so w stays 1. Vectors of
    // two or three parts are filled with zeros.
    EXPECT_EQ(read.ClipPlaneNormal, glm::dvec4(0, 0, 0, 1));
    EXPECT_EQ(read.ClipPlanePosition, glm::dvec4(0, 0, 0, 1));
    EXPECT_EQ(read.ClipSphereCenter, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(read.SliceCoords, glm::dvec4(0, 0, 0, 1));
    EXPECT_EQ(read.Translate3D, glm::dvec3(0.0));
    // Even the zoom becomes 0 and not its default of 1, 1, 256, so a document that lacks the
    // attribute yields a zero scale.
    EXPECT_EQ(read.Zoom2D, glm::vec3(0.0f));
    EXPECT_EQ(read.Translate2D, glm::dvec2(0.0));
    EXPECT_EQ(read.ClipSphereRadius, 0.0f);
    EXPECT_EQ(read.Opacity3DScan, 0.0f);
    EXPECT_EQ(read.DrawModeLineWidth, 0.0f);
    EXPECT_EQ(read.Rotate2DDegrees, 0.0);
    // Empty text does not hold sixteen numbers, and a matrix without them becomes the identity,
    // not zeros.
    EXPECT_EQ(read.ViewScale, glm::dmat4(1.0));
    EXPECT_EQ(read.Origin, glm::dmat4(1.0));
    EXPECT_EQ(read.LocalView, glm::dmat4(1.0));
    EXPECT_EQ(read.AreaOfInterestColor, Color(0, 0, 0, 0)) << "transparent black";
    EXPECT_FALSE(read.QUVSphereActive);
    EXPECT_EQ(read.QUVSphereCenter, glm::vec4(0, 0, 0, 1));
    EXPECT_TRUE(read.SpareMode) << "not saved, so never read";
}

TEST(DrawSettingsXml, MalformedAttributesFollowTheReadingRules) {
    CurrentDrawSettings read = Distinct(2);
    // Each doubled backslash is one backslash in the XML, the separator between numbers.
    ASSERT_TRUE(ReadFromText("<P><Settings ClipPlaneActive=\"abc\" ClipPlaneNormal=\"a\\2\" "
                             "ViewScale=\"1\\2\\3\\4\\5\\6\\7\\8\\9\\10\\11\\12\\13\\14\\15\" "
                             "Translate3D=\"1\\2\\3\\4\" Translate2D=\"7\" Rotate2DDegrees=\"+5\" "
                             "Flip2D.x=\"2\" Flip2D.y=\"0\" ClipSphereRadius=\" 3\" Opacity3DScan=\"0.5x\" "
                             "AreaOfInterestColor=\"8080\"/></P>",
                             read));
    EXPECT_EQ(read.ClipPlaneActive, 0);
    // Parts are read one by one: "a" does not convert and gives 0, "2" gives 2, and the missing z
    // and w come from (0, 0, 0, 1).
    EXPECT_EQ(read.ClipPlaneNormal, glm::dvec4(0, 2, 0, 1));
    EXPECT_EQ(read.ViewScale, glm::dmat4(1.0)) << "fifteen numbers give the identity";
    // The fourth number is dropped.
    EXPECT_EQ(read.Translate3D, glm::dvec3(1, 2, 3));
    // Only x is given, so y is filled with 0.
    EXPECT_EQ(read.Translate2D, glm::dvec2(7, 0));
    EXPECT_EQ(read.Rotate2DDegrees, 0.0) << "a leading + does not convert";
    // "2" counts as on, so a flag is not limited to the text "1".
    EXPECT_TRUE(read.Flip2D.x);
    EXPECT_FALSE(read.Flip2D.y);
    EXPECT_EQ(read.ClipSphereRadius, 0.0f) << "a leading blank does not convert";
    // The number at the front is used and the trailing "x" ignored, whereas a bad first character,
    // as in "+5" or " 3", gives 0.
    EXPECT_EQ(read.Opacity3DScan, 0.5f);
    EXPECT_EQ(read.AreaOfInterestColor, Color(0, 0, 0, 0)) << "fewer than three bytes: transparent black";

    // The same record is read again. The fourth byte, 0x44, is ignored and alpha becomes 255, as
    // in the round trip.
    ASSERT_TRUE(ReadFromText("<P><Settings AreaOfInterestColor=\"11223344\"/></P>", read));
    EXPECT_EQ(read.AreaOfInterestColor, Color(0x11, 0x22, 0x33, 255));
}

TEST(DrawSettingsXml, WithoutASettingsElementTheRecordKeepsItsValues) {
    const CurrentDrawSettings before = Distinct(4);
    // Values off the defaults are needed here: with a fresh record, a failed read that reset the
    // fields would go unnoticed.
    CurrentDrawSettings read = before;
    EXPECT_FALSE(ReadFromText("<P><Lighting/></P>", read));
    const tinyxml2::XMLElement* cursor = nullptr;
    // A null parent fails in the same way as a parent without the element, and the cursor is left
    // null.
    EXPECT_FALSE(read.ReadXml(nullptr, cursor));
    drawsettingstest::ExpectBlendedFieldsNear(read, before, 0.0);
    drawsettingstest::ExpectSwitchedFieldsEqual(read, before);
    EXPECT_EQ(cursor, nullptr);
}

TEST(DrawSettingsXml, TheCursorWalksOnToTheNextSiblingOfAnyName) {
    tinyxml2::XMLDocument document;
    // Each element carries its own number, so the list of numbers read shows which elements were
    // visited and in what order.
    ASSERT_EQ(document.Parse("<P><Other ClipPlaneActive=\"9\"/><Settings ClipPlaneActive=\"1\"/>"
                             "<Settings ClipPlaneActive=\"2\"/><Lighting ClipPlaneActive=\"3\"/></P>"),
              tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* parent = document.RootElement();
    const tinyxml2::XMLElement* cursor = nullptr;
    CurrentDrawSettings read;
    std::vector<int> seen;
    while (read.ReadXml(parent, cursor)) seen.push_back(read.ClipPlaneActive);
    // The null cursor skips "Other" (9) and finds the first "Settings" (1). From then on the next
    // sibling is taken whatever its name, giving 2 and then 3 from "Lighting". A caller that wants
    // only "Settings" elements has to look at the cursor's name after each read.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // ASSERT stops the test here, since the next line dereferences the cursor.
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(cursor->Name(), "Lighting") << "the cursor stays on the last element read";
}
