// The "Settings" element of the presentation documents.
#include <tinyxml2.h>

#include <glm/gtc/type_ptr.hpp>

#include "foundation/text/VectorText.h"
#include "gl/view/CurrentDrawSettings.h"
#include "gl/view/DrawSettingsFields.h"

namespace {

const char* const ElementName = "Settings";

String ToText(bool value) { return value ? "1" : "0"; }
String ToText(int value) { return String(value); }
String ToText(float value) { return String(value); }
String ToText(double value) { return String(value); }
String ToText(const glm::dvec4& value) { return Vec4ToString(value); }
String ToText(const glm::vec4& value) { return FormatFloatVec4(value, "%x\\%y\\%z\\%w"); }
String ToText(const glm::dvec3& value) { return FormatDVec3(value, "%x\\%y\\%z"); }
String ToText(const glm::vec3& value) { return FormatVec3(value, "%x\\%y\\%z"); }
String ToText(const glm::dvec2& value) { return FormatDVec2(value, "%x\\%y"); }
String ToText(const glm::dmat4& value) { return MatrixToString(glm::value_ptr(value)); }
String ToText(const Color& value) { return value.ToHex(); }

void FromText(const String& text, bool& value) { value = text.ToInt() != 0; }
void FromText(const String& text, int& value) { value = text.ToInt(); }
void FromText(const String& text, float& value) { value = text.ToFloat(); }
void FromText(const String& text, double& value) { value = text.ToDouble(); }
void FromText(const String& text, glm::dvec4& value) { value = StringToVec4(text); }
void FromText(const String& text, glm::vec4& value) { value = glm::vec4(StringToVec4(text)); }
void FromText(const String& text, glm::dvec3& value) { value = glm::dvec3(StringToVec4(text)); }
void FromText(const String& text, glm::vec3& value) { value = glm::vec3(StringToVec4(text)); }
void FromText(const String& text, glm::dvec2& value) { value = glm::dvec2(StringToVec4(text)); }
void FromText(const String& text, glm::dmat4& value) { value = StringToMatrix4(text); }
// The colour is stored with its alpha, but only the first six digits are read,
// so it always comes back opaque.
void FromText(const String& text, Color& value) { value = Color::FromHex(text.Substring(0, 6)); }

}  // namespace

bool CurrentDrawSettings::WriteXml(tinyxml2::XMLDocument& document,
                                   tinyxml2::XMLElement* parent) const {
    if (!parent) return false;
    tinyxml2::XMLElement* element = document.NewElement(ElementName);
    if (!element) return false;
    element->SetAttribute("Version", "1");
    ForEachDrawSettingsField([&](const auto& field) {
        element->SetAttribute(field.name, ToText(field.Of(*this)).c_str());
    });
    parent->InsertEndChild(element);
    return true;
}

bool CurrentDrawSettings::ReadXml(const tinyxml2::XMLElement* parent,
                                  const tinyxml2::XMLElement*& cursor) {
    if (!parent) return false;
    const tinyxml2::XMLElement* element =
        cursor ? cursor->NextSiblingElement() : parent->FirstChildElement(ElementName);
    if (!element) return false;
    cursor = element;
    // An attribute the document lacks reads as empty text, so it follows the
    // same rules as a malformed one: false, 0, (0, 0, 0, 1), the identity or
    // transparent black. A document without ClipPlaneActive therefore turns
    // the clip plane on (index 0), as presets saved that way always have.
    ForEachDrawSettingsField([&](const auto& field) {
        const char* text = element->Attribute(field.name);
        FromText(String(text ? text : ""), field.Of(*this));
    });
    return true;
}
