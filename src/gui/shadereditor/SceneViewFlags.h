#pragma once
// The scene's 2D-view and 3D-view flags as the shader editor reaches them:
// the scene controller lives far above the GUI, so it lends the editor a
// reader and a writer when it exists. The editor keeps the flags across
// Apply, whose rebuild and frames must not leave the scene's mouse
// handlers in another view mode.
#include <functional>
#include <optional>

struct SceneViewFlags {
    bool view2D = false;
    bool view3D = false;
};

struct SceneViewFlagHooks {
    // The flags now; nothing while there is no scene controller.
    std::function<std::optional<SceneViewFlags>()> read;
    std::function<void(SceneViewFlags)> write;
};

// Set by the scene controller; empty hooks (the default) mean no scene.
void SetSceneViewFlagHooks(SceneViewFlagHooks hooks);

// The flags through the reader, nothing without one or without a scene.
std::optional<SceneViewFlags> ReadSceneViewFlags();
// Through the writer, when there is one.
void WriteSceneViewFlags(SceneViewFlags flags);
