#pragma once
// The fixture of the framebuffer preview tests: the widget drawing fixture
// and registered framebuffers whose attachments are cleared to known
// colours and depths.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <memory>
#include <vector>

#include "gl/textures/FrameBufferObject.h"
#include "gl/window/GLState.h"
#include "gui/support/WidgetDrawFixture.h"

namespace previewtest {

struct Attachment {
    std::array<float, 4> colour;
    float depth;
};

class PreviewFixture : public widgettest::WidgetDrawFixture {
protected:
    // A registered framebuffer of 8 x 8 with one colour and depth pair per
    // attachment, each cleared as given; the window is the target again
    // afterwards.
    static std::shared_ptr<FrameBufferObject> MakeFramebuffer(const String& name,
                                                              const std::vector<Attachment>& attachments) {
        auto framebuffer = FrameBufferObject::Get(name, int(attachments.size()), 8, 8).lock();
        EXPECT_TRUE(framebuffer && framebuffer->complete);
        framebuffer->Bind();
        for (std::size_t i = 0; i < attachments.size(); ++i) {
            const std::array<float, 4>& c = attachments[i].colour;
            glClearColor(c[0], c[1], c[2], c[3]);
            framebuffer->SelectBuffer(int(i), GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, attachments[i].depth);
        }
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        return framebuffer;
    }
};

}  // namespace previewtest
