/*
 * Checks texts purely by their characters, without touching the disc, to decide whether they may
 * serve as folder names or paths in the archive.
 */
#include "import/archive/ArchiveNames.h"

#include <cstddef>
#include <string_view>

bool IsArchivableUid(const String& uid) {
    const std::string_view text(uid.c_str(), uid.length());
    if (text.empty() || text.size() > 64 || text.front() == '.' || text.back() == '.') return false;
    char previous = 0;
    for (const char c : text) {
        // A dot fails only after another dot; any other character must be a digit.
        if (c == '.' ? previous == '.' : (c < '0' || c > '9')) return false;
        previous = c;
    }
    return true;
}

String ArchiveStudyFolderName(const String& studyUid, const String& key) {
    return IsArchivableUid(studyUid) ? studyUid : key;
}

bool StaysInsideArchive(const String& relative) {
    const std::string_view text(relative.c_str(), relative.length());
    if (text.empty() || text.front() == '\\' || text.front() == '/') return false;
    // "C:..." is absolute where the documents were written.
    if (text.size() >= 2 && text[1] == ':') return false;
    long depth = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(start, end - start);
        if (part == "..") {
            // Depth is tested at each step, not just at the end: "a\..\..\b" counts 1, 0, -1 and
            // fails, though its final "b" would bring the count back to 0.
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}
