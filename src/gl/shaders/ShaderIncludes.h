#pragma once
// Expansion of the catalogue's include lines: `//@include "Name"` stands for
// the same stage's source of the catalogue entry named Name, which may
// itself include others.
#include <functional>

#include "foundation/text/String.h"

// The same stage's source of the entry called `name`; null when no entry
// has that name.
using ShaderIncludeLookup = std::function<const String*(const String& name)>;

// Expands every include in `source` into *expanded. Fails, with a sentence
// naming the directive in *failure, on a directive without a quoted name on
// its line, a name no entry has, an include cycle, or an expansion that
// grows beyond any real program's size.
[[nodiscard]] bool ExpandShaderIncludes(const String& source, const ShaderIncludeLookup& lookup, String* expanded,
                          String* failure);
