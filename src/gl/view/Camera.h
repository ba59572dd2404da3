#pragma once
// A named camera of a 3D view. The orbit state it builds the view from (pan,
// distance, the three angles and their offsets, the outer matrices and the
// animation flags) lives in CurrentSettings, so presets save and blend it;
// the camera builds the view from the frame's copy of it and changes it
// through the record's locked update. The camera keeps its home view, the
// matrices it produces, the overrides of the headset renderer and the state
// of the fly mode. Cameras are kept by name ("MainView", "Camera2D", one per
// headset eye) in one map that is used only on the main thread and therefore
// has no lock.
//
// The camera's own fields are the main thread's. The mouse input thread
// reaches a camera only through OnMouseDrag and OnMouseWheel, which change
// the settings record under its lock and leave a free-look step for the
// next UpdateAnimation to apply.
#include <memory>
#include <mutex>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "foundation/text/String.h"
#include "gl/window/MouseEventArgs.h"

class Camera {
public:
    // Where Reset puts the view: pan, distance and angles in degrees.
    struct HomeView {
        double panX = 0;
        double panY = 0;
        double distance = 256;
        double azimuth = 30;
        double elevation = 30;
        double spin = 0;
    };

    // EnabledFreeLook as the last Apply saw it.
    bool FlyMode = false;
    HomeView Home;
    // Loaded by Apply when UseOwnProjection is set.
    glm::dmat4 Projection{1.0};
    // Starts the model-view when UseBaseMatrices is set.
    glm::dmat4 BaseMatrix{1.0};
    // Replaces the orbit transform when UseFixedView is set.
    glm::dmat4 FixedView{1.0};
    // Starts SecondViewMatrix when UseBaseMatrices is set.
    glm::dmat4 SecondBaseMatrix{1.0};
    // The view without the first base, for users that need it.
    glm::dmat4 SecondViewMatrix{1.0};
    // Set by the headset renderer.
    bool UseFixedView = false;
    bool UseOwnProjection = false;
    bool UseBaseMatrices = false;
    // The last averaged frame time in seconds.
    double FrameTime = 0;
    double FlyPitch = 0;  // degrees, -90..90
    double FlyYaw = 0;    // degrees
    // Eye position in world coordinates.
    glm::dvec3 Position{0.0};
    // Rows of the model-view rotation, rounded to single precision.
    glm::dvec3 XAxis{1.0, 0.0, 0.0};
    glm::dvec3 YAxis{0.0, 1.0, 0.0};
    glm::dvec3 ZAxis{0.0, 0.0, 1.0};
    glm::dvec3 Acceleration{100.0};
    glm::dvec3 Velocity{0.0};
    glm::dvec3 MaximumSpeed{50.0};
    glm::dmat4 ModelViewMatrix{1.0};

    // The entry of the name in the camera map, inserted empty when missing;
    // the caller fills an empty entry. Main thread only.
    static std::shared_ptr<Camera>& FindOrInsert(const String& name);
    // The "MainView" camera's model-view as its last Apply left it, for
    // threads that may not touch the camera map (the VR input thread
    // converts controller points with it). False before the first Apply.
    // Any thread.
    static bool ReadPublishedMainView(glm::dmat4& modelView);
    // Sets the copy (Apply does; tests stand in for a frame) or forgets it.
    static void PublishMainView(const glm::dmat4& modelView);
    static void ForgetPublishedMainView();

    // The home view into the view settings, precession off, overrides off,
    // fly state (pending looks too) and matrices back to their start.
    void Reset();
    // Loads the projection (when the camera has its own) and the model-view
    // into OpenGL, and derives the eye position and axes from it. Main
    // thread, with the render context current.
    void Apply();
    // m := m x ViewScale x (fixed view or orbit) x Origin x LocalView, from
    // the frame's copy of the settings (CurrentSettings.Frame()). Main thread.
    void BuildView(glm::dmat4& m) const;

    // A right-button drag: looks around in fly mode, pans with Shift and
    // Ctrl held, otherwise orbits. Marks the event consumed. Any thread; the
    // look of the fly mode waits for ApplyPendingLooks.
    void OnMouseDrag(MouseEventArgs& e);
    // Zooms; ignores an event that is already consumed.
    void OnMouseWheel(MouseEventArgs& e);
    // Once per frame before drawing: the pending looks, frame time, fly
    // movement and spin. Main thread.
    void UpdateAnimation();
    // The free-look steps of the drags since the last call, in their order.
    // Main thread.
    void ApplyPendingLooks();

    // The sliders' view of distance (25.4..1024) and spin (-180..180).
    double GetZoomFraction() const;
    void SetZoomFraction(double fraction);
    double GetRotationFraction() const;
    void SetRotationFraction(double fraction);

    // The fly mode's steps.
    glm::dvec3 ReadFlyKeys();
    void UpdateFly(const glm::dvec3& keys, double dt);
    void UpdateVelocity(const glm::dvec3& keys, double dt);
    void Move(const glm::dvec3& d);
    void SetPosition(const glm::dvec3& p);
    void SetVelocity(const glm::dvec3& v);
    void Look(double a, double b);
    void AddYawPitch(double a, double b);
    void UpdateAxes();

private:
    std::mutex pendingLooksLock_;
    std::vector<glm::dvec2> pendingLooks_;
};
