#pragma once
// The frame every brush tool form stands on (the deform tool, the smudge
// tool, the volume mask tool): the connections of its controls, ended with
// the form; tasks that run on the form only while it still lives, since the
// render and worker queues may outlast it; the rows and the column its
// controls are laid out in; and the rule by which a scene pointer event is
// the tool's, with the template point of the picked world point.
//
// A tool's constructor makes its controls (keeping each connection with
// Keep), lays them out as rows of one column (SetColumn), sets its title and
// hides itself; its pointer slot asks TakesPointer first.
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <glm/vec4.hpp>

#include "gl/window/MouseEventArgs.h"
#include "gui/frames/Form.h"

class BodyArea;
class HorizontalLayout;
class PictureToggleButton;
class VerticalLayout;

class BrushToolForm : public Form {
public:
    ~BrushToolForm() override;

protected:
    BrushToolForm(String name, int top, int left, int width, int height);

    // A task that runs `method` on the tool behind `weak` while it lives.
    template <typename Tool, typename Method>
    static std::function<void()> OnTool(const std::weak_ptr<Control>& weak, Method method) {
        return [weak, method = std::move(method)] {
            if (const std::shared_ptr<Control> alive = weak.lock()) method(static_cast<Tool&>(*alive));
        };
    }
    template <typename Tool, typename Method>
    std::function<void()> OnThisTool(Method method) {
        return OnTool<Tool>(weak_from_this(), std::move(method));
    }

    // The form owns its controls; the connections end with the form.
    void Keep(const boost::signals2::connection& connection) { connections_.emplace_back(connection); }

    static std::shared_ptr<HorizontalLayout> Row(std::initializer_list<std::shared_ptr<Control>> controls);
    // Makes the column the form's content, placed in the form's bounds.
    void SetColumn(const std::shared_ptr<VerticalLayout>& column);

    // Not taken by another handler, the form shown and its on/off toggle on.
    bool TakesPointer(const MouseEventArgs& e, PictureToggleButton& onOff);
    // The picked world point in template voxels, w 1: for the 2D views that
    // is the event's own position, for the 3D view (whose event carries the
    // pointer's window position) the only right one.
    static glm::dvec4 TemplatePointOf(const BodyArea& area, const glm::dvec4& world);

private:
    std::vector<boost::signals2::scoped_connection> connections_;
};
