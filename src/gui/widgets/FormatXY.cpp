/*
 * The pattern "%x by %y" with (3, -2) gives "3 by -2".
 */
#include "gui/widgets/FormatXY.h"

String FormatXY(std::pair<std::int32_t, std::int32_t> xy, const String& pattern) {
    return pattern.ReplaceAll(String("%x"), String(int(xy.first))).ReplaceAll(String("%y"), String(int(xy.second)));
}
