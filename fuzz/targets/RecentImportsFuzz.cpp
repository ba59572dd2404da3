// Recents.xml through RecentImports::Load: whatever the document, each
// element is read at most once (no more entries than elements), and the
// list saved and loaded again is the same list, written the same way; a
// document that cannot be read is moved aside, never written over.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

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

// A document Load could not read is moved aside for the user; here each
// such copy goes again, or a run would fill the folder with them.
void RemoveMovedAside(std::string_view text) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> aside;
    for (fs::directory_iterator it(fuzzsupport::ScratchFolder(), error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().rfind("Recents.xml.bad-", 0) == 0) aside.push_back(it->path());
    for (const fs::path& path : aside) {
        std::ifstream file(path, std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()) != text)
            fuzzsupport::Broken("a document moved aside keeps its bytes");
        fs::remove(path, error);
    }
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
    RemoveMovedAside(text);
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
