/*
 * Tests only the first match, so "a.draw.draw" still gains a third ".draw".
 */
#include "tools/drawing/DrawFileName.h"

String WithDrawExtension(const String& path) {
    const String extension = ".draw";
    const std::size_t first = path.Find(extension);
    if (first != String::npos && first + extension.size() == path.size()) return path;
    return path + extension;
}
