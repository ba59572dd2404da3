#include "capture/encoderapi/StandInScript.h"

#include <map>
#include <mutex>
#include <set>

namespace encoderapi {
namespace {

struct ScriptedFailure {
    int callNumber = 0;
    int status = 0;
};

struct Script {
    std::mutex lock;
    std::map<std::string, int> calls;
    std::map<std::string, ScriptedFailure> failures;
    std::uint32_t maxSupportedVersion = 144;
    bool encoderOpenFails = false;
};

Script& TheScript() {
    static Script script;
    return script;
}

}  // namespace

void ScriptFailure(const std::string& entry, int callNumber, int status) {
    Script& script = TheScript();
    std::lock_guard hold(script.lock);
    // The call number is stored as an absolute count: after 3 calls, a callNumber of 1 is kept as
    // 4, and the fourth call matches it in ScriptedStatus.
    script.failures[entry] = {script.calls[entry] + callNumber, status};
}

void ScriptMaxSupportedVersion(std::uint32_t version) {
    Script& script = TheScript();
    std::lock_guard hold(script.lock);
    script.maxSupportedVersion = version;
}

void ScriptEncoderOpenFailure(bool fail) {
    Script& script = TheScript();
    std::lock_guard hold(script.lock);
    script.encoderOpenFails = fail;
}

void ClearScript() {
    Script& script = TheScript();
    std::lock_guard hold(script.lock);
    script.calls.clear();
    script.failures.clear();
    // Must stay equal to the initial value in Script, so that a cleared script behaves like a
    // fresh one.
    script.maxSupportedVersion = 144;
    script.encoderOpenFails = false;
}

int ScriptedStatus(const char* entry) {
    Script& script = TheScript();
    std::lock_guard hold(script.lock);
    const int call = ++script.calls[entry];
    const auto failure = script.failures.find(entry);
    // Equality makes the failure fire for one call only; later calls count past it and answer 0
    // until a new script is set.
    if (failure == script.failures.end() || failure->second.callNumber != call) return 0;
    return failure->second.status;
}

int CallCount(const std::string& entry) {
    Script& script = TheScript();
    std::lock_guard hold(script.lock);
    const auto found = script.calls.find(entry);
    return found == script.calls.end() ? 0 : found->second;
}

std::uint32_t ScriptedMaxSupportedVersion() {
    Script& script = TheScript();
    std::lock_guard hold(script.lock);
    return script.maxSupportedVersion;
}

bool ScriptedEncoderOpenFailure() {
    Script& script = TheScript();
    std::lock_guard hold(script.lock);
    return script.encoderOpenFails;
}

namespace {

struct HeldObjects {
    std::mutex lock;
    std::set<const void*> objects;
};

HeldObjects& Held() {
    static HeldObjects held;
    return held;
}

}  // namespace

void Hold(const void* object) {
    HeldObjects& held = Held();
    std::lock_guard hold(held.lock);
    held.objects.insert(object);
}

bool Release(const void* object) {
    HeldObjects& held = Held();
    std::lock_guard hold(held.lock);
    // The set keeps one entry per address, so holding the same object twice still allows one
    // successful release.
    return held.objects.erase(object) == 1;
}

StandInCounters& Counters() {
    static StandInCounters counters;
    return counters;
}

void ResetCounters() {
    StandInCounters& c = Counters();
    // A counter added to StandInCounters must be listed here too, or it keeps its value across
    // resets.
    for (std::atomic<int>* counter :
         {&c.sessionsOpened, &c.sessionsDestroyed, &c.bitstreamsCreated,
          &c.bitstreamsDestroyed, &c.resourcesRegistered, &c.resourcesUnregistered, &c.inputsMapped,
          &c.inputsUnmapped, &c.deviceAllocations, &c.deviceFrees, &c.texturesRegistered,
          &c.texturesUnregistered, &c.texturesMapped, &c.texturesUnmapped})
        counter->store(0);
}

}  // namespace encoderapi
