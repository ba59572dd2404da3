// SCPSettings.xml: whatever a document holds, the list read from it is
// never empty, writing that list and reading it back gives the same list,
// and writing it again gives the same document.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/files/File.h"
#include "import/server/SCPSettings.h"
#include "support/FuzzSupport.h"

namespace {

bool Prepare() {
    String folder(fuzzsupport::ScratchFolder());
    for (char& c : folder)
        if (c == '/') c = '\\';
    WorkingDirectory = folder;
    return true;
}

bool Same(const std::vector<SCPSetting>& a, const std::vector<SCPSetting>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].Alias != b[i].Alias || a[i].Title != b[i].Title || a[i].Port != b[i].Port ||
            a[i].UseTLS != b[i].UseTLS || a[i].PrivateKey != b[i].PrivateKey || a[i].Certificate != b[i].Certificate)
            return false;
    return true;
}

std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = Prepare();
    (void)prepared;
    fuzzsupport::WriteScratchFile("SCPSettings.xml", fuzzsupport::Text(data, size));
    LoadSCPSettings(WorkingDirectory + "\\SCPSettings.xml");
    const std::vector<SCPSetting> loaded = SCPSettings();
    if (loaded.empty()) fuzzsupport::Broken("a loaded settings list holds at least one record");
    // Every kept record came from an element of the input, or is the default.
    if (loaded.size() > 1 && loaded.size() > size / 10) fuzzsupport::Broken("records come from the document");
    SaveSCPSettings(WorkingDirectory + "\\Saved.xml");
    const std::string saved = Contents(fuzzsupport::ScratchFolder() + "/Saved.xml");
    LoadSCPSettings(WorkingDirectory + "\\Saved.xml");
    if (!Same(SCPSettings(), loaded)) fuzzsupport::Broken("a saved settings list reads back as itself");
    SaveSCPSettings(WorkingDirectory + "\\Saved.xml");
    if (Contents(fuzzsupport::ScratchFolder() + "/Saved.xml") != saved)
        fuzzsupport::Broken("a settings list read back from its document is written as the same document");
    return 0;
}
