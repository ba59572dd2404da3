#pragma once
// The C library's heap keeps what is freed for the next allocation instead
// of handing it back to the system at once. The software OpenGL driver
// allocates and frees its vertex and bin buffers on every draw; handed back
// each time, every draw of a large mesh met fresh pages again, and the page
// faults alone doubled a frame of the body area's structures. Volumes and
// other blocks of tens of megabytes are still mapped and unmapped on their
// own, so what the heap keeps stays bounded.
//
// Called once at the start of the process, before its threads start.
namespace platform {
void KeepFreedHeapForReuse();
}
