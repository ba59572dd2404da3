#pragma once
// A process-wide record that views, tools and forms change from their own
// threads while the main thread draws with it (the draw settings, the
// lighting). A frame must see one consistent record (a clip plane whose
// normal and position belong together, a light whose position and colour
// belong together), so the record is only ever touched under its lock:
// writers change it through Update or Set, readers take a Copy or Read a few
// fields, and the frame draws with the copy it took once at its start
// (BeginFrame, Frame). No caller ever holds a reference into the locked
// record.
//
// A change or read function runs under the lock, so it must not call back
// into the same record, apply a preset or wait for another thread.
#include <mutex>

#include "gl/window/ThreadContract.h"

template <class Record>
class LiveRecord {
public:
    // The whole record as it is now. Any thread.
    Record Copy() const {
        std::lock_guard lock(lock_);
        return record_;
    }

    // read(const Record&) under the lock; returns what it returns, for a
    // reader that needs a few fields that belong together. Any thread.
    template <class Reader>
    auto Read(Reader&& read) const {
        std::lock_guard lock(lock_);
        return read(static_cast<const Record&>(record_));
    }

    // change(Record&) under the lock: a read-modify-write that no other
    // writer can interleave with. Any thread.
    template <class Change>
    void Update(Change&& change) {
        std::lock_guard lock(lock_);
        change(record_);
    }

    // Replaces the whole record. Any thread.
    void Set(const Record& record) {
        std::lock_guard lock(lock_);
        record_ = record;
    }

    // Once at the start of each frame, on the main thread: takes the copy
    // the frame draws with, so changes made while the frame runs show in the
    // next one, whole.
    void BeginFrame() {
        CHECK_MAIN_THREAD();
        frame_ = Copy();
    }

    // The copy the running frame draws with. Main thread only.
    const Record& Frame() const {
        CHECK_MAIN_THREAD();
        return frame_;
    }

    // change(Record&) on the running frame's copy alone, for what varies
    // within one frame (passive stereo's per-eye offsets): the live record
    // and the next frame never see it. Main thread only.
    template <class Change>
    void AdjustFrame(Change&& change) {
        CHECK_MAIN_THREAD();
        change(frame_);
    }

private:
    mutable std::mutex lock_;
    Record record_;
    Record frame_;  // main thread only, no lock
};
