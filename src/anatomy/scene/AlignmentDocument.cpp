/*
 * Turns alignment records into XML elements and back, with vectors and matrices carried as
 * attribute text. Both writers go through the same small helpers, so an element gets its Translate
 * and Rotate in one place and siblings appear in the order they are added. The set reader fills
 * the caller's record part by part and reports how far it got, which MissingAlignmentElement turns
 * into the name of the element that stopped it. The single-scan reader is all or nothing: it
 * checks a local copy before handing it over.
 */
#include "anatomy/scene/AlignmentDocument.h"

#include <tinyxml2.h>

#include <cstddef>
#include <cmath>
#include <cstdio>
#include <iterator>

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "foundation/text/String.h"
#include "foundation/text/VectorText.h"

namespace {

String Matrix(const glm::dmat4& m) { return MatrixToString(glm::value_ptr(m)); }

// printf "%f", as the view's uniform scale is written.
String Fixed(double value) {
    // snprintf bounds the write, so text longer than 63 characters is cut instead of overrunning
    // the buffer. Six decimals are kept: 1.25 becomes "1.250000", and 0.0000001 becomes
    // "0.000000", which reads back as 0.
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// Attribute returns null for an absent name; an empty String stands in for it, so the number
// readers get text in every case.
String Text(const tinyxml2::XMLElement* element, const char* name) {
    const char* value = element->Attribute(name);
    return value ? String(value) : String();
}
glm::dvec4 Vector(const tinyxml2::XMLElement* element, const char* name) { return StringToVec4(Text(element, name)); }
glm::dmat4 Matrix(const tinyxml2::XMLElement* element, const char* name) {
    return StringToMatrix4(Text(element, name));
}

// The document allocates and owns the element, so callers never delete it. Inserting at the end
// makes the order of calls the order in the XML; the parent may be the document itself, which
// gives a top-level element.
tinyxml2::XMLElement* Add(tinyxml2::XMLDocument& document, tinyxml2::XMLNode* parent, const char* name) {
    tinyxml2::XMLElement* element = document.NewElement(name);
    parent->InsertEndChild(element);
    return element;
}

void SetPlacement(tinyxml2::XMLElement* element, const glm::dvec4& translation, const glm::dmat4& rotation) {
    element->SetAttribute("Translate", Vec4ToString(translation).c_str());
    element->SetAttribute("Rotate", Matrix(rotation).c_str());
}

}  // namespace

void WriteAlignmentDocument(tinyxml2::XMLDocument& document, const AlignmentRecord& r) {
    tinyxml2::XMLElement* t = Add(document, &document, "Template");
    t->SetAttribute("Version", 1);
    SetPlacement(t, r.templateTranslation, r.templateRotation);
    t->SetAttribute("Scale", Vec4ToString(r.templateScale).c_str());

    tinyxml2::XMLElement* v = Add(document, &document, "View");
    v->SetAttribute("Version", 1);
    SetPlacement(v, r.viewTranslation, r.viewRotation);
    v->SetAttribute("Scale", Fixed(r.viewScale).c_str());
    v->SetAttribute("Orientation", Matrix(r.orientation).c_str());

    tinyxml2::XMLElement* scans = Add(document, &document, "Scans");
    scans->SetAttribute("Version", 1);
    tinyxml2::XMLElement* g = Add(document, scans, "Global");
    SetPlacement(g, r.globalTranslation, r.globalRotation);
    g->SetAttribute("Scale", Vec4ToString(r.globalScale).c_str());
    // ReadAlignmentDocument does not take this inverse back, so globalFixed, like localFixed and
    // orientation, keeps whatever the caller's record held before reading.
    g->SetAttribute("Fixed", Matrix(glm::inverse(r.globalFixed)).c_str());

    tinyxml2::XMLElement* l = Add(document, scans, "Local");
    SetPlacement(l, r.localTranslation, r.localRotation);
    l->SetAttribute("Scale", Vec4ToString(r.localScale).c_str());
    l->SetAttribute("Origin", Vec4ToString(r.localOrigin).c_str());
    l->SetAttribute("Fixed", Matrix(glm::inverse(r.localFixed)).c_str());

    tinyxml2::XMLElement* th = Add(document, scans, "Thresholds");
    th->SetAttribute("Minimum", r.windowMinimum);
    th->SetAttribute("Maximum", r.windowMaximum);
    th->SetAttribute("Threshold", r.lowerThreshold);
    th->SetAttribute("ThresholdHigh", r.upperThreshold);
}

// Values go straight into the caller's record, so an early return leaves the parts already read
// changed and the later ones as they were. A caller that needs the old record after a partial
// reading must keep a copy.
AlignmentPart ReadAlignmentDocument(const tinyxml2::XMLDocument& document, AlignmentRecord& r) {
    const tinyxml2::XMLElement* t = document.FirstChildElement("Template");
    if (!t) return AlignmentPart::None;
    r.templateTranslation = Vector(t, "Translate");
    r.templateRotation = Matrix(t, "Rotate");
    r.templateScale = Vector(t, "Scale");

    const tinyxml2::XMLElement* v = document.FirstChildElement("View");
    if (!v) return AlignmentPart::Template;
    r.viewTranslation = Vector(v, "Translate");
    r.viewRotation = Matrix(v, "Rotate");
    r.viewScale = Text(v, "Scale").ToDouble();

    const tinyxml2::XMLElement* scans = document.FirstChildElement("Scans");
    // A missing "Scans" and a "Scans" without "Global" end the same way: both return View, and the
    // missing element is then named "Global".
    const tinyxml2::XMLElement* g = scans ? scans->FirstChildElement("Global") : nullptr;
    if (!g) return AlignmentPart::View;
    r.globalTranslation = Vector(g, "Translate");
    r.globalRotation = Matrix(g, "Rotate");
    r.globalScale = Vector(g, "Scale");

    // scans cannot be null here, because g was found inside it.
    const tinyxml2::XMLElement* l = scans->FirstChildElement("Local");
    if (!l) return AlignmentPart::Global;
    r.localTranslation = Vector(l, "Translate");
    r.localRotation = Matrix(l, "Rotate");
    r.localScale = Vector(l, "Scale");
    r.localOrigin = Vector(l, "Origin");

    const tinyxml2::XMLElement* th = scans->FirstChildElement("Thresholds");
    if (!th) return AlignmentPart::Local;
    r.windowMinimum = Text(th, "Minimum").ToFloat();
    r.windowMaximum = Text(th, "Maximum").ToFloat();
    r.lowerThreshold = Text(th, "Threshold").ToFloat();
    const String high = Text(th, "ThresholdHigh");
    // The text is tested before conversion so that absent or non-numeric text gives 1 instead of
    // whatever ToFloat makes of it.
    r.upperThreshold = high.IsNumber() ? high.ToFloat() : 1.0f;
    // The negated comparison also catches NaN on either side, which a plain >= would let through.
    // With Threshold 0.6 and ThresholdHigh 0.4 the upper threshold becomes 1.
    if (!(r.lowerThreshold < r.upperThreshold)) r.upperThreshold = 1.0f;
    return AlignmentPart::Thresholds;
}

const char* MissingAlignmentElement(AlignmentPart read) {
    // Indexed by the last part read: the element after it.
    static constexpr const char* Next[] = {"Template", "View", "Global", "Local", "Thresholds", ""};
    // A part added to the enum before Thresholds breaks the build here until the table grows with
    // it. The index is the last part read: View is 2, and Next[2] is "Global", the element looked
    // for after it.
    static_assert(std::size(Next) == std::size_t(AlignmentPart::Thresholds) + 1);
    return Next[std::size_t(read)];
}

void WriteScanAlignmentDocument(tinyxml2::XMLDocument& document, const ScanAlignment& a) {
    tinyxml2::XMLElement* scan = Add(document, &document, "Scan");
    scan->SetAttribute("Version", 1);
    SetPlacement(scan, a.translation, a.rotation);
    scan->SetAttribute("Scale", Vec4ToString(a.scale).c_str());
    scan->SetAttribute("Centre", Vec4ToString(a.centre).c_str());
}

namespace {

bool Finite(const glm::dvec4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }

}  // namespace

bool ReadScanAlignmentDocument(const tinyxml2::XMLDocument& document, ScanAlignment& alignment) {
    const tinyxml2::XMLElement* scan = document.FirstChildElement("Scan");
    if (!scan) return false;
    // Everything is read into a local record, so each return of false leaves the caller's
    // alignment untouched.
    ScanAlignment read;
    read.translation = Vector(scan, "Translate");
    read.rotation = Matrix(scan, "Rotate");
    read.scale = Vector(scan, "Scale");
    read.centre = Vector(scan, "Centre");
    bool finite = Finite(read.translation) && Finite(read.scale) && Finite(read.centre);
    // glm indexes a matrix by column, so four vector checks cover all sixteen numbers of the
    // rotation.
    for (int column = 0; column < 4; ++column) finite = finite && Finite(read.rotation[column]);
    // A zero on x, y or z would flatten that axis and leave the placement without an inverse. The
    // scale's w only has to be finite.
    if (!finite || read.scale.x == 0.0 || read.scale.y == 0.0 || read.scale.z == 0.0) return false;
    // Both are points, so w is set to 1 whatever the file held. This comes after the finite check,
    // so a w that is not finite still rejects the scan.
    read.translation.w = read.centre.w = 1.0;
    alignment = read;
    return true;
}
