#include "gl/window/RemoteSession.h"

#include <atomic>

namespace {
std::atomic<bool> g_emulateThinClient{false};
}  // namespace

// The X11 desktop has no remote-session metric the program could ask (an
// X display reached over the network looks like any other), so only the
// emulation switch decides.
bool IsRemoteSession() { return g_emulateThinClient.load(); }

void SetEmulateThinClient(bool emulate) { g_emulateThinClient.store(emulate); }
