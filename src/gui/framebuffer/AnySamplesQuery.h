#pragma once
// Whether any sample passed the fragment tests between Begin and End, in
// whatever framebuffer was bound: an occlusion query, in its conservative
// form where the context has it (it may say yes for nothing drawn, never no
// for something drawn). Writes that make no fragments (clears, blits,
// copies) are not seen.
//
// Main thread, render context current: the query object belongs to the
// context that made it.
#include <GL/glew.h>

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
    // The answer of the last Begin/End pair, waiting for the drawing it
    // covered to finish; true when none has ended yet.
    bool AnyPassed() const;

private:
    GLenum target_ = GL_ANY_SAMPLES_PASSED;
    GLuint query_ = 0;
    bool running_ = false;
    bool ended_ = false;
};
