#include "app/state/AppState.h"

#include <bit>

const int ByteOrder = std::endian::native == std::endian::little ? 0 : 1;
const bool IsBigEndian = ByteOrder == 1;

std::atomic<bool> AppRunning{true};
bool StorageServerDisabled = false;
bool ArchiveDisabled = false;
// Aligned for the whole-value atomic access of its writers and readers.
alignas(std::atomic_ref<Color>::required_alignment) Color BackgroundColor{0, 0, 0, 0};

Color BackgroundColorNow() { return std::atomic_ref<Color>(BackgroundColor).load(); }

String ExecutablePath;
