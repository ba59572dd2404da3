#pragma once
// The live draw settings, CurrentSettings: the one record that views, tools
// and forms change from their own threads while the main thread draws with
// it. A frame must see one consistent record (a clip plane whose normal and
// position belong together, a view whose angles and distance belong
// together), so the record is only ever touched under its lock: writers
// change it through Update, readers take a Copy or Read a few fields, and
// the frame draws with the copy it took once at its start (BeginFrame,
// Frame). No caller ever holds a reference into the locked record.
//
// Lock order: DrawSettingsLock (the running transition) before this lock. A
// change or read function runs under the lock, so it must not call back into
// CurrentSettings, apply a preset or wait for another thread.
#include <mutex>

#include "gl/view/CurrentDrawSettings.h"

class LiveDrawSettings {
public:
    // The whole record as it is now. Any thread.
    CurrentDrawSettings Copy() const {
        std::lock_guard lock(lock_);
        return record_;
    }

    // read(const CurrentDrawSettings&) under the lock; returns what it
    // returns, for a reader that needs a few fields that belong together.
    // Any thread.
    template <class Reader>
    auto Read(Reader&& read) const {
        std::lock_guard lock(lock_);
        return read(static_cast<const CurrentDrawSettings&>(record_));
    }

    // change(CurrentDrawSettings&) under the lock: a read-modify-write that
    // no other writer can interleave with. Any thread.
    template <class Change>
    void Update(Change&& change) {
        std::lock_guard lock(lock_);
        change(record_);
    }

    // Replaces the whole record. Any thread.
    void Set(const CurrentDrawSettings& record) {
        std::lock_guard lock(lock_);
        record_ = record;
    }

    // Once at the start of each frame, on the main thread: takes the copy
    // the frame draws with, so changes made while the frame runs show in the
    // next one, whole.
    void BeginFrame();
    // The copy the running frame draws with. Main thread only.
    const CurrentDrawSettings& Frame() const;
    // change(CurrentDrawSettings&) on the running frame's copy alone, for
    // what varies within one frame (passive stereo's per-eye offsets): the
    // live record and the next frame never see it. Main thread only.
    template <class Change>
    void AdjustFrame(Change&& change) {
        change(MutableFrame());
    }

private:
    CurrentDrawSettings& MutableFrame();

    mutable std::mutex lock_;
    CurrentDrawSettings record_;
    CurrentDrawSettings frame_;  // main thread only, no lock
};

// The live settings.
extern LiveDrawSettings CurrentSettings;
