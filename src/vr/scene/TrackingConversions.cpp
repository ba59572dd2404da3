/*
 * Moves points between tracking space, scene space and the body area's template space, using the
 * main view the camera has published. Going to the template undoes view, inner scene, area view
 * and template matrices in that order, and the way back applies them in reverse. Without a
 * published view, or an area where one is needed, the point returns unchanged.
 */
#include "vr/scene/TrackingConversions.h"

#include <memory>

#include <glm/matrix.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "gl/view/Camera.h"

glm::vec4 TrackingToScene(const glm::vec4& p) {
    glm::dmat4 modelView(1.0);
    if (!Camera::ReadPublishedMainView(modelView)) return p;
    return glm::vec4(glm::inverse(modelView) * glm::dvec4(p));
}

glm::vec4 TrackingToTemplate(const glm::vec4& p) {
    glm::dmat4 modelView(1.0);
    if (!Camera::ReadPublishedMainView(modelView)) return p;
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return p;
    // The steps run in double precision, and only the result is narrowed to float.
    glm::dvec4 q = glm::inverse(modelView) * glm::dvec4(p);
    q = glm::inverse(area->GetInnerSceneMatrix()) * q;
    q = glm::inverse(area->GetViewMatrix()) * q;
    q = glm::inverse(area->GetTemplateMatrix()) * q;
    return glm::vec4(q);
}

glm::vec4 TemplateToTracking(const glm::vec4& p) {
    glm::dmat4 modelView(1.0);
    if (!Camera::ReadPublishedMainView(modelView)) return p;
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return p;
    glm::dvec4 q = area->GetTemplateMatrix() * glm::dvec4(p);
    q = area->GetViewMatrix() * q;
    q = area->GetInnerSceneMatrix() * q;
    q = modelView * q;
    return glm::vec4(q);
}
