/*
 * Wraps one GL occlusion query that runs in Begin/End pairs and is then consulted in two ways.
 * Begin creates the query lazily and End marks that a result exists; ReadyAnswer and
 * DrawIfAnyPassed rely on that mark only while no new pair is running, so a restarted query never
 * yields its previous result.
 */
#include "gui/framebuffer/AnySamplesQuery.h"

#include "gl/window/ThreadContract.h"
#include "platform/window/GLWindow.h"

AnySamplesQuery::~AnySamplesQuery() {
    if (query_ != 0 && platform::GLWindow::IsContextCurrent()) glDeleteQueries(1, &query_);
}

void AnySamplesQuery::Begin() {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    // A nested begin would be a GL error, so it is dropped and the first End closes the pair.
    if (running_) return;
    if (query_ == 0) {
        glGenQueries(1, &query_);
        // The conservative form lets the driver answer without counting
        // every sample.
        if (GLEW_VERSION_4_3 || GLEW_ARB_ES3_compatibility) target_ = GL_ANY_SAMPLES_PASSED_CONSERVATIVE;
    }
    glBeginQuery(target_, query_);
    running_ = true;
}

void AnySamplesQuery::End() {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    if (!running_) return;
    glEndQuery(target_);
    running_ = false;
    ended_ = true;
}

std::optional<bool> AnySamplesQuery::ReadyAnswer() const {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    if (!ended_ || running_) return std::nullopt;
    GLuint available = GL_FALSE;
    glGetQueryObjectuiv(query_, GL_QUERY_RESULT_AVAILABLE, &available);
    if (available == GL_FALSE) return std::nullopt;
    // Starts at 1, so a read that leaves it untouched counts as yes.
    GLuint passed = 1;
    glGetQueryObjectuiv(query_, GL_QUERY_RESULT, &passed);
    return passed != 0;
}

void AnySamplesQuery::DrawIfAnyPassed(const std::function<void()>& draw) const {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    if (!ended_ || running_) {
        draw();
        return;
    }
    // The GPU waits for its own answer; the processor goes on.
    glBeginConditionalRender(query_, GL_QUERY_WAIT);
    draw();
    glEndConditionalRender();
}
