#pragma once
// The alignment document of a scan set as a plain record, and its XML form:
//
//   <Template Version="1" Translate Rotate Scale/>
//   <View Version="1" Translate Rotate Scale="%f" Orientation/>
//   <Scans Version="1">
//     <Global Translate Rotate Scale Fixed/>
//     <Local Translate Rotate Scale Origin Fixed/>
//     <Thresholds Minimum Maximum Threshold ThresholdHigh/>
//   </Scans>
//
// Vectors and matrices are the document text of VectorText.h; "Fixed" holds
// the inverse of the fixed matrix and, like "Orientation", is written only.
// Kept apart from the scene so that its reading can be tried on any input.
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace tinyxml2 {
class XMLDocument;
}  // namespace tinyxml2

struct AlignmentRecord {
    glm::dmat4 templateRotation{1.0};
    glm::dvec4 templateTranslation{0.0, 0.0, 0.0, 1.0};
    glm::dvec4 templateScale{1.0};
    glm::dmat4 viewRotation{1.0};
    glm::dvec4 viewTranslation{0.0, 0.0, 0.0, 1.0};
    double viewScale = 1.0;
    glm::dmat4 orientation{1.0};
    glm::dmat4 globalRotation{1.0};
    glm::dvec4 globalTranslation{0.0, 0.0, 0.0, 1.0};
    glm::dvec4 globalScale{1.0};
    glm::dmat4 globalFixed{1.0};
    glm::dmat4 localRotation{1.0};
    glm::dvec4 localTranslation{0.0, 0.0, 0.0, 1.0};
    glm::dvec4 localScale{1.0};
    glm::dvec4 localOrigin{0.0, 0.0, 0.0, 1.0};
    glm::dmat4 localFixed{1.0};
    float windowMinimum = 0.0f;
    float windowMaximum = 1.0f;
    float lowerThreshold = 0.0f;
    float upperThreshold = 1.0f;
};

// The parts in document order; a reader stops at the first one missing.
enum class AlignmentPart { None, Template, View, Global, Local, Thresholds };

// Appends the three top-level elements to the (empty) document.
void WriteAlignmentDocument(tinyxml2::XMLDocument& document, const AlignmentRecord& record);
// Reads the parts in order into the record until one is missing, and
// returns the last part read. Missing or malformed numbers read as the
// vector and matrix readers give them; the view scale as 0; "ThresholdHigh"
// as 1 when missing or not a number, and as 1 when not above "Threshold".
AlignmentPart ReadAlignmentDocument(const tinyxml2::XMLDocument& document, AlignmentRecord& record);
// The element whose absence stopped a reading that ended at `read`
// ("Template", "View", "Global", "Local", "Thresholds"); empty after a whole
// reading.
const char* MissingAlignmentElement(AlignmentPart read);

// One imported scan's own alignment, apart from the set it was in:
//
//   <Scan Version="1" Translate Rotate Scale Centre/>
//
// its local placement, and its centre in the body area's frame (the world
// coordinates the frame's box is given in), w = 1.
struct ScanAlignment {
    glm::dvec4 translation{0.0, 0.0, 0.0, 1.0};
    glm::dmat4 rotation{1.0};
    glm::dvec4 scale{1.0};
    glm::dvec4 centre{0.0, 0.0, 0.0, 1.0};
};

// Appends the "Scan" element to the (empty) document.
void WriteScanAlignmentDocument(tinyxml2::XMLDocument& document, const ScanAlignment& alignment);
// False without a "Scan" element, or when any number in it is not finite
// or a scale is 0; the alignment is left as it was then.
bool ReadScanAlignmentDocument(const tinyxml2::XMLDocument& document, ScanAlignment& alignment);
