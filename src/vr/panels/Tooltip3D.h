#pragma once
// The names of the highlighted structures, floating 1 m in front of the
// headset and turning with it. Hidden while nothing is highlighted; drawn
// through everything (no depth test) and leaving no depth behind; rays pass
// through it.
#include "vr/panels/Label3D.h"

class Tooltip3D : public Label3D {
public:
    Tooltip3D(Control3D* parent, const glm::mat4& local);

    // Hidden while the highlight text is empty or "ERROR". Main thread.
    bool IsHidden() const override;
    // Takes the highlight text, sizes the panel around it and places it in
    // front of the headset; the border, drawn before this, uses the last
    // frame's placement. Main thread.
    void DrawContent(const glm::mat4& world) override;
    Control3DHits Pick(std::int32_t device, const glm::mat4& parentWorld, const glm::vec4& origin,
                       const glm::vec4& direction) override;
    void OnHoverEnter(std::int32_t device) override;
    void OnHoverLeave(std::int32_t device) override;
    glm::vec4 GetBorderColor() const override;
    // The panel is drawn through everything as the text is, and writes no
    // depth: its transparent fill would cut a hole into every window and
    // line the eye draws behind it afterwards. Main thread.
    void DrawBackground(const glm::mat4& world) override;

    // Headset coordinates of the panel's top (less its height), metres:
    // 0.25 above the eyes and 1 ahead.
    static constexpr float kOffsetUp = 0.25f;
    static constexpr float kOffsetAhead = -1.0f;
    // Added to the text's size, metres.
    static constexpr float kPadding = 0.02f;
};
