// Velkora Viewer's process entry. The program's threads that never end are
// still running when it is done, so it ends the process at once instead of
// returning into the static destructors.
#include "app/shell/Startup.h"
#include "platform/system/EndProcess.h"
#include "platform/system/HeapReuse.h"
#include "platform/system/HugePageHeap.h"
#include "platform/system/OpenFileLimit.h"
#include "server/wire/PortConfig.h"

int main(int argc, char** argv) {
    // First of all, while the folder the program was started from is still
    // the current one: "Port.cfg" is read (or written) there.
    PortConfig::Initialize();
    platform::StartWithHugePageHeap();
    platform::KeepFreedHeapForReuse();
    platform::RaiseOpenFileLimit();
    platform::EndProcess(WinMain(argc, argv));
}
