#pragma once
// What tests ask of the encoder library and GPU interop stand-ins: scripted
// failures and counters of what was made and released. In a normal run no
// script is installed and the counters are only counted.
#include <atomic>
#include <cstdint>
#include <string>

namespace encoderapi {

// Makes `entry` (an entry or call name as written, "nvEncMapInputResource",
// "cudaGraphicsMapResources", ...) answer `status` at its `callNumber`-th
// call from now on (1 = the next call). One failure per entry; a later
// script for the same entry replaces it.
void ScriptFailure(const std::string& entry, int callNumber, int status);
// The maximum interface version the software library reports (144 = 9.0
// unless scripted).
void ScriptMaxSupportedVersion(std::uint32_t version);
// Makes the next x264 encoder opens fail.
void ScriptEncoderOpenFailure(bool fail);
// Forgets every script and restarts the call counts.
void ClearScript();

// Counts one call of `entry` and answers the scripted status for it, 0
// when none is due. The stand-ins call it first thing in every entry.
int ScriptedStatus(const char* entry);
// How often `entry` was called since the script was last cleared.
int CallCount(const std::string& entry);
std::uint32_t ScriptedMaxSupportedVersion();
bool ScriptedEncoderOpenFailure();

// Objects made and released by the stand-ins, each pair balanced once
// everything is released.
struct StandInCounters {
    std::atomic<int> sessionsOpened{0};
    std::atomic<int> sessionsDestroyed{0};
    std::atomic<int> bitstreamsCreated{0};
    std::atomic<int> bitstreamsDestroyed{0};
    std::atomic<int> resourcesRegistered{0};
    std::atomic<int> resourcesUnregistered{0};
    std::atomic<int> inputsMapped{0};
    std::atomic<int> inputsUnmapped{0};
    std::atomic<int> deviceAllocations{0};
    std::atomic<int> deviceFrees{0};
    std::atomic<int> texturesRegistered{0};
    std::atomic<int> texturesUnregistered{0};
    std::atomic<int> texturesMapped{0};
    std::atomic<int> texturesUnmapped{0};
};

StandInCounters& Counters();
void ResetCounters();

// The objects the stand-ins handed out and still hold, as a driver holds
// them until they are released: one the caller fails to release stays
// reachable here (the counters show it), and a release of something not
// held is refused rather than freed twice.
void Hold(const void* object);
// False when the object is not held.
bool Release(const void* object);

}  // namespace encoderapi
