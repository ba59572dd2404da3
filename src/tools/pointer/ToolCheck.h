#pragma once
// One overlap check of a scene tool on the OpenGL worker: behind its flag
// against re-entrance, with a progress form attached to the document for
// the length of the computation and removed after it.
//
// Threads: the OpenGL worker (a test's thread may run one too; the flags
// are atomic for that).
#include <atomic>
#include <functional>

class ProgressIndicator;

// Returns at once while a check behind the same flag runs. Otherwise shows
// the progress form, named so, in front with the message and hands its bar
// to compute.
void RunToolCheck(std::atomic<bool>& running, const char* progressFormName, const char* message,
                  const std::function<void(ProgressIndicator& progress)>& compute);
