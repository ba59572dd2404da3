#pragma once
// One log line written from a signal handler: into the log that receives
// the calling thread's lines, as Log writes it (UTC time stamp, the line at
// the outermost indentation, CR LF), and echoed to standard output. Nothing
// here allocates or takes a lock, so it is safe while the interrupted code
// holds the log lock or is inside the allocator. Without a registered log
// only the echo is written.
namespace platform {

void LogLineFromSignal(const char* message);

}  // namespace platform
