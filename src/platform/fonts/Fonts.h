#pragma once
// Installed fonts: a face name in, the font file's path out. The font loader
// of the GUI asks for its faces this way.
#include "foundation/text/String.h"

namespace platform {

// Walks the installed faces in order of their display names and stops at the
// first whose name holds `text` (byte-exact, anywhere in the name): `name`
// receives that display name and `file` the full path of its font file.
// Both outputs are emptied first; no match gives false. When the font list
// cannot be had at all, the error line is logged and the result is false.
[[nodiscard]] bool FindInstalledFont(const String& text, String& name, String& file);

// FindInstalledFont for the text itself first; when nothing holds it and the
// text is one of the common Windows face names, for the free face that
// stands in for it: Arial and Helvetica -> Liberation Sans, Arial Bold ->
// Liberation Sans Bold, Courier New, Courier and Consolas -> Liberation
// Mono, Verdana -> DejaVu Sans. Never a nearest match: a name that is neither
// installed nor stood in for gives false.
bool FindInstalledFontOrStandIn(const String& text, String& name, String& file);

}  // namespace platform
