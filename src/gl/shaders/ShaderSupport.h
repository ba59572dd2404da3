#pragma once
// What the program classes (catalogue programs, programs built from text in
// the code, compute programs) share: the layout of GLSL held in the code,
// the reports of compile and link failures, and the release of GL objects.
#include <GL/glew.h>

#include "foundation/text/String.h"

// GLSL held in the code is written on one line; this breaks it up so that
// the driver's error line numbers and the numbered listings in the log mean
// something: ";" becomes ";\n\t", "{" becomes "\n{\n\t", "}" becomes "\n}\n\t".
String FormatShaderSource(const String& source);

// Whether the driver's own extension list names the extension. GLEW (with
// glewExperimental) marks an extension as present whenever its entry points
// load, and GLX hands out entry points for any name, so GLEW's flag alone
// does not say whether the driver understands the extension's enums.
bool DriverListsExtension(const char* name);

// The info log of a shader or program object; empty when it has none.
String ReadInfoLog(GLuint object);

// Logs "Shader Error: " with the object's info log when there is one (and
// keeps it in *lastError), then "Shader Error: " with the program's info log,
// also when that is empty. `object` may be the program itself.
void ReportShaderErrors(GLuint program, GLuint object, String* lastError);

// Delete a shader or a program object now when the calling thread has a
// context, else through a render task on the main thread (the objects are
// shared between the two contexts).
void ReleaseShaderObject(GLuint shader);
void ReleaseProgramObject(GLuint program);
