#pragma once
// The name under which a drawing is saved: it ends in ".draw", and the
// extension is appended unless the name's first ".draw" is its very end
// ("a.draw.b" becomes "a.draw.b.draw").
#include "foundation/text/String.h"

String WithDrawExtension(const String& path);
