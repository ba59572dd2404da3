// The conversions between tracking, scene and template space go through the
// main view's published model-view and the body area's matrices; before a
// frame has published the view a point passes unchanged.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "gl/view/Camera.h"
#include "support/GLTestWindow.h"
#include "vr/scene/TrackingConversions.h"

namespace {

// Makes ReplaceScene callable from the fixture, which puts its own body area into the scene.
class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

class TrackingConversions : public testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        // The published view outlives a test. Forgetting it here and in TearDown lets the
        // unpublished case hold in whatever order the tests run.
        Camera::ForgetPublishedMainView();
        synk = std::make_shared<SceneSynk>();
        area = BodyArea::Make();
        synk->ReplaceScene(area, nullptr);
        TheDataSynk.Set(synk);
    }
    void TearDown() override {
        TheDataSynk.Set(nullptr);
        Camera::ForgetPublishedMainView();
    }
    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<BodyArea> area;
};

// A tolerance of 0 asks for equal values, as the unpublished case does.
void ExpectNear(const glm::vec4& a, const glm::vec4& b, float tolerance, const std::string& what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << what << " component " << i;
}

TEST_F(TrackingConversions, BeforeAFramePublishesTheViewPointsPassUnchanged) {
    const glm::vec4 p(0.3f, -0.2f, -1.0f, 1.0f);
    ExpectNear(TrackingToScene(p), p, 0.0f, "scene");
    ExpectNear(TrackingToTemplate(p), p, 0.0f, "template");
    ExpectNear(TemplateToTracking(p), p, 0.0f, "tracking");
}

TEST_F(TrackingConversions, TemplateAndTrackingRoundTripForSeveralSceneTransforms) {
    struct Case {
        glm::dmat4 view;
        double templateAngle, viewAngle, sceneScale;
        glm::dvec4 translation;
    };
    const glm::dmat4 metres = glm::scale(glm::dmat4(1.0), glm::dvec3(666.6666870117188));
    // The translation is applied before the metres scale, so the second case's -2.0 in z moves
    // points by about -1333. The first case leaves the area's rotations and translations neutral,
    // so a failure there points to the view or the scales.
    for (const Case& c : {Case{metres, 0.0, 0.0, 1.0, {0, 0, 0, 1}},
                          Case{glm::translate(metres, glm::dvec3(0.1, -0.4, -2.0)), 30.0, -45.0, 2.5, {12, -3, 40, 1}},
                          Case{glm::rotate(metres, 1.2, glm::dvec3(0, 1, 0)), -80.0, 10.0, 0.4, {-50, 8, 2, 1}}}) {
        // Each case publishes its view and sets the three area transforms again, so nothing
        // carries over from the case before.
        Camera::PublishMainView(c.view);
        area->SetTemplateTransform(glm::rotate(glm::dmat4(1.0), glm::radians(c.templateAngle), glm::dvec3(0, 0, 1)),
                                   c.translation, glm::dvec4(1.2, 0.9, 1.1, 1.0));
        area->SetViewTransform(glm::rotate(glm::dmat4(1.0), glm::radians(c.viewAngle), glm::dvec3(1, 0, 0)),
                               c.translation * 0.5, 1.5);
        area->SetSceneTransform(glm::dmat4(1.0), glm::dvec4(0, 0, 0, 1), c.sceneScale);
        for (const glm::vec4 p : {glm::vec4(10, 20, 30, 1), glm::vec4(-64, 0, 128, 1), glm::vec4(0, 0, 0, 1)}) {
            // The round trip shows that the two conversions undo each other, not that either is
            // right by itself; an error made alike in both would cancel out.
            const glm::vec4 there = TemplateToTracking(p);
            ExpectNear(TrackingToTemplate(there), p, 1e-4f, "round trip");
        }
        const glm::vec4 q(0.2f, 0.1f, -0.5f, 1.0f);
        // This compares with a value worked out separately: the inverse of the view, taken in
        // double precision and then narrowed to float. The area's transforms have no part in it,
        // although they are set.
        ExpectNear(TrackingToScene(q), glm::vec4(glm::inverse(c.view) * glm::dvec4(q)), 1e-4f, "scene");
    }
}

}  // namespace
