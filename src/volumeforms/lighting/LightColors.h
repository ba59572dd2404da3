#pragma once
// The lighting form's colours: a light's diffuse or specular colour, or the
// ambient colour, read from and written to the live lighting block, shown
// as a Color (each channel times 255, truncated, opaque) and as text
// "RRGGBB", and the three colour variables the swatches open the colour
// form on.
//
// Threads: any. Every read and write goes through CurrentLighting (Read,
// Update), one light's field at a time; nobody keeps a reference into it.
#include <glm/vec3.hpp>

#include "foundation/text/Color.h"
#include "foundation/text/String.h"

enum class LightColor { Diffuse = 0, Specular = 1, Ambient = 2 };

// The channels times 255, truncated toward zero (0.5 gives 127), within
// 0..255; alpha 255.
Color ToColor(const glm::vec3& channels);
// The first six digits of ToHex: red, green and blue.
String ToRgbText(const Color& color);
String ToRgbText(const glm::vec3& channels);

// The light's colour of that kind; the ambient colour for Ambient, whatever
// the light. A light outside 0..7 reads as white.
glm::vec3 ReadLightColor(LightColor kind, int light);
// Stores the colour as channel / 255 in the light's colour of that kind
// (the ambient colour for Ambient). Nothing for a light outside 0..7.
void WriteLightColor(LightColor kind, int light, const Color& color);
// A colour box's text change: a text of at least six characters, all
// hexadecimal digits, is stored through WriteLightColor; false, and nothing
// stored, otherwise.
bool ApplyColorText(LightColor kind, int light, const String& text);

// The colour variable of the kind's swatches, shared by every panel and kept
// for the whole run (the colour form keeps a pointer to it). The first call
// of a kind fills it with `first`; afterwards it keeps what the colour form
// last wrote into it.
Color* SwatchColorVariable(LightColor kind, const Color& first);
// Empties the three variables, as at the start of a run: the next call of
// each kind fills it again.
void ForgetSwatchColors();
