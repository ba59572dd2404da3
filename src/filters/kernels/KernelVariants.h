#pragma once
// The programs of one kernel, one per format of its input image. An image
// must be declared with the format its texture is bound with (reading a
// half-float texture through an "r32f" image is undefined), and volumes
// come in single and half floats, so a kernel is built once per qualifier,
// on first use. Kept for the life of the process by the kernel's holder.
//
// Threads: made and used on the thread whose context is current (the main
// thread for the filters), or on a filter run's own thread, which builds
// the programs on the main thread (OnFilterMainThread).
#include <GL/glew.h>

#include <functional>
#include <map>
#include <memory>

#include "foundation/text/String.h"

class glComputeShader;

class KernelVariants {
public:
    // The whole source of the kernel with its input declared with that
    // qualifier ("r32f", "r16f", ...).
    using Source = std::function<String(const char* qualifier)>;

    // The program of mainFormat is labelled `label`, the others label, a
    // blank and their qualifier.
    KernelVariants(String label, GLenum mainFormat, Source source);
    ~KernelVariants();
    KernelVariants(const KernelVariants&) = delete;
    KernelVariants& operator=(const KernelVariants&) = delete;

    // The program reading an input of that internal format, built now when
    // it is the first ask; null for a format no image can read or whose
    // channel count is not `channels`. A failed build is returned too (it
    // logged why); RunKernel refuses it.
    const glComputeShader* For(GLenum inputFormat, int channels);

private:
    String label_;
    GLenum mainFormat_;
    Source source_;
    std::map<GLenum, std::shared_ptr<glComputeShader>> programs_;
};

// The internal format of the volume data texture's level 0; 0 without one.
// Asked on the main thread from a filter run's own thread.
GLenum DataFormatOf(GLuint texture);
