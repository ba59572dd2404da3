#pragma once
// Points between the headset's tracking space (metres), the body-area scene
// and the template space of the reference model. The scene side is the
// "MainView" camera's model-view, read from the copy its last Apply
// published, so these run on any thread; before the first copy, or
// without a body area where one is needed, a point comes back unchanged.
#include <glm/vec4.hpp>

glm::vec4 TrackingToScene(const glm::vec4& p);
glm::vec4 TrackingToTemplate(const glm::vec4& p);
glm::vec4 TemplateToTracking(const glm::vec4& p);
