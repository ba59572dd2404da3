#pragma once
// A freehand drawing: strokes of coloured points in body-area coordinates,
// drawn and erased from the mouse input thread (and the VR controllers)
// while the main thread renders them, and saved to and loaded from ".draw"
// files. Every operation takes the drawing's own re-entrant lock, so one
// drawing may be used from several threads at once; the body area's drawing
// lock around the calls is an outer lock, not a replacement.
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "foundation/text/Color.h"
#include "foundation/text/String.h"
#include "foundation/threads/HandOffRecursiveMutex.h"

namespace tinyxml2 {
class XMLDocument;
}

// The process-wide colour a new drawing starts with; the drawing tools
// change it from any thread.
inline constexpr Color DefaultDrawingColor{255, 255, 0, 255};
Color GetDrawingColor();
void SetDrawingColor(Color color);

class DrawMode {
public:
    struct Point {
        glm::dvec4 color;  // red, green, blue, alpha in 0..1
        glm::vec3 position;
        float size = 3.0f;  // line width of its stroke

        bool operator==(const Point& other) const = default;
    };
    using Stroke = std::vector<Point>;

    DrawMode();
    // Copies strokes, colour, point size and eraser radius (read under the
    // other drawing's lock); each drawing keeps a lock of its own.
    DrawMode(const DrawMode& other);
    DrawMode& operator=(const DrawMode& other);
    virtual ~DrawMode();

    // Appends p to the last stroke (starting one when there is none). A gap
    // to the stroke's last point of more than 8 units is filled with points
    // about 3 units apart, the last of them on p, so p then stands twice.
    void AddPoint(const glm::vec3& p, Color color, float size);
    // Starts a new, empty stroke unless the last one is already empty.
    void EndStroke();
    // Removes the points closer to p than the eraser radius: an inner point
    // splits its stroke in two (the rest going to a new stroke at the end,
    // walked later in the same pass), strokes left with fewer than two points
    // go, and a new stroke is started.
    void Erase(const glm::vec3& p);
    void Clear();
    // The last stroke's positions, consecutive repeats dropped.
    std::vector<glm::dvec3> GetLastStroke() const;

    // Draws every stroke as a line strip in its first point's colour and
    // width, setting "SolidColor" on the program in use; with showEraser, a
    // black circle of the eraser radius around the eraser position. Main
    // thread, render context current.
    void Render(bool showEraser, const glm::dvec3& eraserPosition) const;

    // Writes the drawing file in place of path (a temporary file beside it,
    // renamed over it once complete). False, with a log line, when it could
    // not be written; the old file is then kept.
    bool Save(const String& path) const;
    // Appends the strokes of a drawing file to this drawing. Legacy files
    // give their points in slice pixels: px, py are the slice's pixel counts,
    // sx, sy the pixel spacing and thickness the slice thickness.
    void Load(const String& path, int px, int py, double sx, double sy, double thickness);

    std::vector<Stroke> GetStrokes() const;
    Color GetColor() const;
    void SetColor(Color color);
    float GetPointSize() const;
    void SetPointSize(float size);
    float GetEraserRadius() const;
    void SetEraserRadius(float radius);

private:
    mutable HandOffRecursiveMutex lock_;
    std::vector<Stroke> strokes_;
    Color color_;
    float pointSize_ = 3.0f;
    float eraserRadius_ = 3.0f;
};

// Reads a drawing file as an XML document: a compressed document first,
// else the file as plain XML. False when it is neither (the caller then
// tries the legacy binary stream); an empty file logs "File size was 0".
bool ReadDrawDocument(const String& path, tinyxml2::XMLDocument& document);
