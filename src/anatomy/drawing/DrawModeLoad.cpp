// Reading drawing files: the "Segments" document, and the two legacy forms
// that gave points in slice pixels (the "Slices" document and the binary
// stream). Every reader goes through AddPoint, so long gaps are filled on
// reading as they are while drawing.
#include <tinyxml2.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <mutex>

#include "anatomy/drawing/DrawColorBytes.h"
#include "anatomy/drawing/DrawMode.h"
#include "foundation/files/File.h"
#include "foundation/paths/NativePath.h"
#include "foundation/text/VectorText.h"

namespace {

// Legacy points in slice pixels become body-area coordinates through the
// slice's extent: a = px * sx, b = py * sy, c = the slice thickness.
struct SliceScale {
    double a = 1.0;
    double b = 1.0;
    double c = 1.0;
};

// The fields of one "Point" element.
struct PointText {
    bool sizeIsNumber = false;
    glm::dvec3 location{0.0};
    Color color;
    float size = 0.0f;
};

PointText ReadPointText(const tinyxml2::XMLElement& point) {
    PointText text;
    const String size(point.Attribute("PointSize"));
    text.sizeIsNumber = size.IsNumber();
    text.size = size.ToFloat();
    text.location = glm::dvec3(StringToVec4(String(point.Attribute("Location"))));
    text.color = Color::FromHex(String(point.Attribute("Color")).Substring(0, 6));
    return text;
}

// Reads the "Piece" elements below parent (the first "Piece" and every
// sibling after it, whatever its name), ending each piece's stroke. A point
// whose "PointSize" is not a number is skipped, or ends the whole read when
// endAtBadSize; the others are added through place when their piece's
// "Count" is above 0. False when the read ended early.
template <typename Place>
bool ReadPieces(DrawMode& drawing, const tinyxml2::XMLElement& parent, bool endAtBadSize, Place place) {
    for (const tinyxml2::XMLElement* piece = parent.FirstChildElement("Piece"); piece;
         piece = piece->NextSiblingElement()) {
        const int count = piece->IntAttribute("Count", 0);
        for (const tinyxml2::XMLElement* point = piece->FirstChildElement("Point"); point;
             point = point->NextSiblingElement()) {
            const PointText text = ReadPointText(*point);
            if (!text.sizeIsNumber) {
                if (endAtBadSize) return false;
                continue;
            }
            if (count > 0) drawing.AddPoint(place(text.location), text.color, text.size);
        }
        drawing.EndStroke();
    }
    return true;
}

void ReadSegments(DrawMode& drawing, const tinyxml2::XMLDocument& document) {
    const tinyxml2::XMLElement* segments = document.FirstChildElement("Segments");
    if (!segments || segments->IntAttribute("Count", 0) <= 0) return;
    ReadPieces(drawing, *segments, false, [](const glm::dvec3& location) { return glm::vec3(location); });
}

void ReadSlices(DrawMode& drawing, const tinyxml2::XMLElement& slices, const SliceScale& scale) {
    for (const tinyxml2::XMLElement* slice = slices.FirstChildElement("Slice"); slice;
         slice = slice->NextSiblingElement()) {
        const double sliceNumber = slice->IntAttribute("SliceNumber", 0);
        const tinyxml2::XMLElement* objects = slice->FirstChildElement("Objects");
        if (!objects || objects->IntAttribute("Count", 0) <= 0) continue;
        const auto place = [&](const glm::dvec3& location) {
            double x = location.x, y = location.y, s = sliceNumber;
            // Older files gave pixels rather than fractions of the slice.
            if (std::abs(x) > 3.0 || std::abs(y) > 3.0) {
                x *= 1.0 / 512.0;
                y *= 1.0 / 512.0;
                s *= 1.0 / 512.0;
            }
            return glm::vec3(float(scale.a * x), float(scale.b * y), float(scale.c * s));
        };
        if (!ReadPieces(drawing, *objects, true, place)) return;
    }
}

template <typename T>
bool ReadRaw(std::istream& stream, T& value) {
    return bool(stream.read(reinterpret_cast<char*>(&value), sizeof value));
}

// Slice after slice: the slice number, a point count and that many records
// of 40 bytes. The count is the file's word only: records are read until it
// or the stream runs out, and nothing is set aside for it.
void ReadBinaryStream(DrawMode& drawing, const String& path, const SliceScale& scale) {
    std::ifstream stream(ToNativePath(path), std::ios::binary);
    std::int32_t slice = 0;
    while (ReadRaw(stream, slice)) {
        std::int32_t count = 0;
        if (!ReadRaw(stream, count)) count = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            double rgba[4];
            float xy[2];
            if (!ReadRaw(stream, rgba) || !ReadRaw(stream, xy)) return;
            if (xy[0] == -1.0f && xy[1] == -1.0f) {
                drawing.EndStroke();
                continue;
            }
            const Color color(ColorComponentByte(rgba[0]), ColorComponentByte(rgba[1]), ColorComponentByte(rgba[2]),
                              ColorComponentByte(rgba[3]));
            const glm::vec3 p(float(scale.a * xy[0]), float(scale.b * xy[1]), float(scale.c * slice));
            drawing.AddPoint(p, color, 3.0f);
        }
    }
}

static_assert(sizeof(double[4]) + sizeof(float[2]) == 40, "a binary record is 40 bytes");

}  // namespace

void DrawMode::Load(const String& path, int px, int py, double sx, double sy, double thickness) {
    if (path.empty() || GetFileSize(path) <= 0) return;
    std::lock_guard<HandOffRecursiveMutex> lock(lock_);
    const SliceScale scale{px * sx, py * sy, thickness};
    tinyxml2::XMLDocument document;
    if (!ReadDrawDocument(path, document)) {
        ReadBinaryStream(*this, path, scale);
        return;
    }
    if (const tinyxml2::XMLElement* slices = document.FirstChildElement("Slices"))
        ReadSlices(*this, *slices, scale);
    else
        ReadSegments(*this, document);
}
