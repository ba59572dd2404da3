#pragma once
// Whether any sample passed the fragment tests between Begin and End, in
// whatever framebuffer was bound: an occlusion query, in its conservative
// form where the context has it (it may say yes for nothing drawn, never no
// for something drawn). Writes that make no fragments (clears, blits,
// copies) are not seen.
//
// The answer is never waited for on the processor: reading it in the frame
// that drew would stall until the GPU has finished that drawing. It is read
// once the GL has it (a frame later, typically), and drawing that depends on
// it in the same frame is left to the GPU (conditional rendering).
//
// Main thread, render context current: the query object belongs to the
// context that made it.
#include <GL/glew.h>

#include <functional>
#include <optional>

class AnySamplesQuery {
public:
    AnySamplesQuery() = default;
    // Deletes the query while a context is current; at process exit there
    // is none and it goes with it.
    ~AnySamplesQuery();
    AnySamplesQuery(const AnySamplesQuery&) = delete;
    AnySamplesQuery& operator=(const AnySamplesQuery&) = delete;

    // Makes the query object on the first call. Only one query of its kind
    // may run at a time in a context.
    void Begin();
    void End();
    bool Running() const { return running_; }
    // The answer of the last Begin/End pair if the GL already has it, read
    // without waiting; empty before a pair has ended, while one runs and
    // while the answer is still on its way.
    std::optional<bool> ReadyAnswer() const;
    // Runs draw so that the GPU discards what it draws when the last pair
    // saw no sample; the processor does not wait for the answer. Before a
    // pair has ended, and while one runs, draw runs plainly.
    void DrawIfAnyPassed(const std::function<void()>& draw) const;

private:
    GLenum target_ = GL_ANY_SAMPLES_PASSED;
    GLuint query_ = 0;
    bool running_ = false;
    bool ended_ = false;
};
