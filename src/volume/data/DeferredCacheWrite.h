#pragma once
// A volume cache written after the first frame rather than before it. The
// level-9 deflate of a large volume takes many times longer than loading it,
// and nothing on the screen waits for the file: only the next start reads
// it. The snapshot is taken at once (the file holds the volume as it was
// loaded, byte for byte what WriteVolumeSet writes then); a render task, run
// inside the next frame, hands the write to a thread of its own, which goes
// through the same atomic replace: a start meanwhile finds the whole old
// file or none.
#include "foundation/text/String.h"
#include "volume/data/VolumeCacheContents.h"

// Any thread. `failureLine` is logged when the write fails.
void WriteVolumeCacheAfterFrame(const String& path, VolumeCacheContents snapshot, const String& failureLine);

// Returns once every write asked for has ended; one whose frame has not come
// yet is written on the calling thread. For the program's end, so a start
// quit at once still leaves its cache behind, and for tests.
void WaitForVolumeCacheWrites();
