#pragma once
// Light checks of a mesh file's bytes, made before any VTK reader sees them.
// VTK's readers trust what a file states: a face naming a point the file
// never gave makes them write out of bounds, a section promising more values
// than follow or a triangle count larger than the file makes them reserve
// gigabytes. Each check answers with the reason a file is refused, or an
// empty text when the reader may have it. The checks look at counts, indices
// and token forms only; the reader still judges everything else.
#include <string>
#include <string_view>

// Wavefront OBJ: no NUL bytes; "v" and "vn" lines hold at least three
// numbers and "vt" lines at least two, and nothing else; every "f", "l" and
// "p" index is a positive decimal number naming a vertex (texture
// coordinate, normal) read before it, in one of the forms v, v/t, v//n and
// v/t/n, the same form throughout the element; faces have at least three
// corners and lines at least two; a "usemtl" material name has at most 111
// characters.
std::string ObjFileProblem(std::string_view bytes);

// STL: a file the reader may take as binary (anything but text that starts
// with "solid") needs its 84-byte header and at most (size - 84) / 50
// triangles.
std::string StlFileProblem(std::string_view bytes);

// VTK legacy poly data (ASCII or binary; version 5 files with their OFFSETS
// and CONNECTIVITY records): the header lines are there, and every section's
// count of values is present in the bytes that follow it, section by section
// to the end of the file. Sections the reader would not know are refused.
std::string LegacyPolyDataProblem(std::string_view bytes);
