// The radial menu of a controller: navigation on the VR input thread while
// the menu is open, and its drawing on the main thread. Both read the
// controller's menu list through one pointer taken at the start, so a reload
// of the menu files in between changes nothing half-way.
#include <GL/glew.h>

#include <cmath>
#include <map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "foundation/time/Clock.h"
#include "gl/shaders/glShader.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/GLState.h"
#include "gui/fonts/FontLibrary.h"
#include "vr/controls/Programs3D.h"
#include "vr/menus/VRActionRegistry.h"
#include "vr/scene/Controller3D.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr std::int32_t kNoHover = -100;
constexpr unsigned short kHoverPulseUs = 1000;
constexpr unsigned short kPressPulseUs = 2000;
constexpr std::int32_t kDescriptionDelayMs = 250;
constexpr float kLabelScale = 0.0001411112f;
constexpr float kTitleScale = 0.0002822224f;
constexpr float kDescriptionScale = 0.0002116668f;

void Pulse(std::uint32_t device, unsigned short microseconds) {
    if (vr::IVRSystem* system = vr::VRSystem()) system->TriggerHapticPulse(device, 0, microseconds);
}

// The disc's plane in front of the controller, tilted towards the user.
glm::mat4 MenuFrame(const glm::mat4& controller, const glm::vec3& offset) {
    return glm::translate(glm::rotate(controller, -0.7853982f, glm::vec3(1.0f, 0.0f, 0.0f)), offset);
}

struct DiscLook {
    glm::vec4 inside;
    glm::vec4 edge;
    float thickness;
};

// A disc on the square of half-size `half` around (x, y) at depth z of `m`.
void DrawDisc(const glShader& program, const glm::mat4& m, float x, float y, float z, float half,
              const DiscLook& look) {
    const glm::vec4 corners[4] = {m * glm::vec4(x - half, y - half, z, 1.0f), m * glm::vec4(x + half, y - half, z, 1.0f),
                                  m * glm::vec4(x + half, y + half, z, 1.0f), m * glm::vec4(x - half, y + half, z, 1.0f)};
    glUseProgram(program.GetProgram());
    glUniform4fv(0, 4, glm::value_ptr(corners[0]));
    glUniform4fv(4, 1, glm::value_ptr(look.inside));
    glUniform4fv(5, 1, glm::value_ptr(look.edge));
    glUniform1f(6, look.thickness);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glUseProgram(0);
}

// The icons' handles, kept for the life of the process: releasing the last
// handle of a built-in picture would delete its texture. Main thread only.
GLuint IconTexture(std::int32_t resource) {
    static std::map<std::int32_t, std::unique_ptr<TextureHandle>> icons;
    std::unique_ptr<TextureHandle>& handle = icons[resource];
    if (!handle || handle->GetId() == 0) handle = TextureManager::Instance().GetResource(resource);
    return handle ? handle->GetId() : 0;
}

// The picture of `resource` on the square of half-size `half` around (x, y).
void DrawIcon(const glm::mat4& m, std::int32_t resource, float x, float y, float z, float half) {
    const std::shared_ptr<glShader> program = TexturedQuadProgram();
    if (resource <= 0 || !program || !program->IsLinked()) return;
    const GLuint texture = IconTexture(resource);
    if (texture == 0) return;
    // Top left, top right, bottom left, bottom right: a triangle strip.
    const glm::vec4 corners[4] = {m * glm::vec4(x - half, y + half, z, 1.0f), m * glm::vec4(x + half, y + half, z, 1.0f),
                                  m * glm::vec4(x - half, y - half, z, 1.0f), m * glm::vec4(x + half, y - half, z, 1.0f)};
    const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    // The pictures' alpha is premultiplied: their transparent corners keep
    // the disc under them.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUseProgram(program->GetProgram());
    glUniform4fv(0, 4, glm::value_ptr(corners[0]));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Text in the frame `m`, `scale` metres per font pixel, its first line
// centred on the frame's origin (or, for lines, starting there and going down).
template <typename Draw>
void InTextFrame(Font& font, const glm::mat4& m, float scale, Draw draw) {
    const GL::MatrixGuard matrix;
    glMatrixMode(GL_MODELVIEW);
    glMultMatrixf(glm::value_ptr(m));
    glScalef(scale, -scale, 1.0f);
    glTranslatef(0.0f, -float(font.GetLineHeight()) / 2.0f, 0.001f);
    const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    draw();
}

}  // namespace

void Controller3D::StepOpenMenu(bool touched, float x, float y, std::int32_t now) {
    const float tx = touched ? x : 0.0f;
    const float ty = touched ? y : 0.0f;
    TouchPointX = tx;
    TouchPointY = ty;
    const float r = std::hypot(tx, ty);
    if (r < 0.5f) {
        HoveredAction = kNoHover;
        HoverTime = now;
        return;
    }
    // Position 0 is on the left and 180 on the right: x is negated.
    const double angle = std::atan2(double(ty / r), double(-tx / r)) * 180.0 / double(kPi) + 360.0;
    const std::shared_ptr<const VRMenu> menu = GetMenuItems(device_);
    const VRMenuItem item = FindNearestItem(*menu, CurrentMenu, std::int32_t(angle));
    if (HoveredAction.exchange(item.ActionID) != item.ActionID) {
        HoverTime = now;
        Pulse(device_, kHoverPulseUs);
    }
    if (!TouchpadRearmed || !TouchpadPressed || item.Name.empty()) return;
    // The pad must be let go before the next press counts.
    TouchpadRearmed = false;
    if (IsSubmenu(*menu, item.ActionID)) {
        CurrentMenu = item.ActionID;
        HoveredAction = kNoHover;
        HoverTime = now;
        return;
    }
    Pulse(device_, kPressPulseUs);
    RunVRAction(item.ActionName, std::int32_t(device_));
    MenuOpen = false;
    CurrentMenu = -1;
}

void Controller3D::DrawMenu(const glm::mat4& controller) {
    const std::shared_ptr<glShader> discs = DiscProgram();
    if (!discs || !discs->IsLinked()) return;
    // The list is immutable: holding its pointer is this frame's copy.
    const std::shared_ptr<const VRMenu> menu = GetMenuItems(device_);
    const std::int32_t current = CurrentMenu;
    const std::int32_t hovered = HoveredAction;
    const float touchX = TouchPointX;
    const float touchY = TouchPointY;
    const glm::mat4 m = MenuFrame(controller, glm::vec3(0.0f, 0.1f, -0.1f));

    DrawDisc(*discs, m, 0.0f, 0.0f, 0.0f, 0.1f,
             {glm::vec4(0.25f, 0.25f, 0.25f, 1.0f), glm::vec4(0.75f, 0.75f, 0.75f, 1.0f), 0.01f});
    if (touchX != 0.0f || touchY != 0.0f) {
        const float r = std::hypot(touchX, touchY);
        DrawDisc(*discs, m, 0.1f * touchX, 0.1f * touchY, 0.0015f, 0.005f,
                 {glm::vec4(1.0f - r / 2.0f, 1.0f - r / 2.0f, 1.0f, 1.0f), glm::vec4(0.01f, 0.01f, 0.01f, 1.0f),
                  0.001f});
    }

    const std::shared_ptr<Font> font = FontLibrary::Instance()->GetFont("Arial", 64, 6);
    const Color white(255, 255, 255, 255);
    for (const VRMenuItem& item : *menu) {
        if (item.ParentID != current || item.Name.empty()) continue;
        const float t = float(180 - item.Position) * kPi / 180.0f;
        const float x = 0.1f * std::cos(t);
        const float y = 0.1f * std::sin(t);
        const bool isHovered = item.ActionID == hovered;
        const float b = isHovered ? 0.025f : 0.02f;
        DrawDisc(*discs, m, x, y, 0.001f, b,
                 {isHovered ? glm::vec4(0.5f, 0.5f, 1.0f, 1.0f) : glm::vec4(0.5f, 0.5f, 0.5f, 1.0f),
                  glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), 0.0025f});
        DrawIcon(m, item.IconID, x, y, 0.002f, 0.75f * b);
        if (isHovered && font) {
            const glm::mat4 frame =
                glm::translate(MenuFrame(controller, glm::vec3(0.0f, 0.1f, -0.099f)), glm::vec3(x, y + b, 0.01f));
            InTextFrame(*font, frame, kLabelScale, [&] { font->DrawTextCentered(white, 0.0, 0.0, item.Name); });
        }
    }

    if (IsSubmenu(*menu, current)) {
        const VRMenuItem title = FindItemByActionID(*menu, current);
        if (font)
            InTextFrame(*font, MenuFrame(controller, glm::vec3(0.0f, 0.1f, -0.09f)), kTitleScale,
                        [&] { font->DrawTextCentered(white, 0.0, 0.0, title.Name); });
        DrawIcon(m, title.IconID, 0.0f, 0.0f, 0.0025f, 0.04f);
    }

    const VRMenuItem help = FindItemByActionID(*menu, hovered);
    const std::int32_t shownFor = std::int32_t(MonotonicMilliseconds()) - HoverTime;
    if (font && !help.Description.empty() && shownFor > kDescriptionDelayMs) {
        const Font::Lines lines = font->SplitLines(help.Description);
        InTextFrame(*font, MenuFrame(controller, glm::vec3(-0.15f, 0.3f, -0.09f)), kDescriptionScale,
                    [&] { font->DrawLines(white, 0.0, 0.0, lines); });
    }
}
