// Recents.xml through RecentImports::Load: whatever the document, each
// element is read at most once (no more entries than elements), and the
// list saved and loaded again is the same list, written the same way.
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/files/File.h"
#include "import/seriesimport/RecentImports.h"
#include "support/FuzzSupport.h"

namespace {

bool Prepare() {
    String folder(fuzzsupport::ScratchFolder());
    for (char& c : folder)
        if (c == '/') c = '\\';
    WorkingDirectory = folder;
    return true;
}

std::string Saved() {
    std::ifstream file(fuzzsupport::ScratchFolder() + "/Recents.xml", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = Prepare();
    (void)prepared;
    const std::string_view text = fuzzsupport::Text(data, size);
    fuzzsupport::WriteScratchFile("Recents.xml", text);
    RecentImports::Forget();
    RecentImports::Load();
    const RecentImports::Entries loaded = RecentImports::GetEntries();
    // An element takes at least "<a/>".
    if (loaded.size() > size / 4) fuzzsupport::Broken("every entry comes from an element of the document");

    RecentImports::Save();
    const std::string written = Saved();
    RecentImports::Forget();
    RecentImports::Load();
    if (RecentImports::GetEntries() != loaded) fuzzsupport::Broken("the saved list loads as it was");
    RecentImports::Save();
    if (Saved() != written) fuzzsupport::Broken("the same list is written the same way");
    return 0;
}
