#include "vr/scene/VRDocument.h"

#include <mutex>

#include <glm/gtc/matrix_transform.hpp>

#include "anatomy/views/PlaneMatrices.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/controls/VRSelection.h"
#include "vr/panels/Form3D.h"
#include "vr/panels/HierarchyWindow3D.h"
#include "vr/panels/PictureButton3D.h"
#include "vr/panels/TextWindow3D.h"
#include "vr/scene/BodyAreaFrame3D.h"
#include "vr/scene/VRMenuActions.h"

std::shared_ptr<VRDocument> VRDocument::GetInstance() {
    static std::once_flag once;
    static std::shared_ptr<VRDocument> instance;
    std::call_once(once, [] { instance = std::make_shared<VRDocument>(); });
    return instance;
}

namespace {

glm::mat4 Translation(float x, float y, float z) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)); }

// The main window: the slice frame and, under it, one button a plane.
std::shared_ptr<Form3D> MakeMainWindow() {
    const std::shared_ptr<Form3D> window = Control3D::Make<Form3D>(nullptr, glm::mat4(1.0f));
    window->Color = glm::vec4(0.2f, 0.2f, 0.4f, 1.0f);
    window->Size = glm::vec2(1.5f, 1.75f);
    PlaceFacingOrigin(window.get(), glm::vec3(0.0f, 0.0f, -1.9f));

    const std::shared_ptr<BodyAreaFrame3D> slice =
        Control3D::Make<BodyAreaFrame3D>(window.get(), Translation(0.0f, 0.125f, 0.001f));
    slice->Size = glm::vec2(1.4f, 1.4f);
    slice->Color = glm::vec4(0.1f, 0.1f, 0.1f, 1.0f);
    slice->SetOrientation(AxialPlaneMatrix, AxialPlaneFlipped);
    slice->SetFrameBufferName("BodyAreaAxial");
    window->AddChild(slice);

    // Picture "143" shows the sagittal cut and "144" the coronal one (the
    // billboard form's toggles use them so): each button shows the plane
    // it sets.
    struct Plane {
        const char* picture;
        float x;
        const glm::dmat4* orientation;
        bool flip;
    };
    const Plane planes[] = {{"144", -0.6f, &CoronalPlaneMatrix, CoronalPlaneFlipped},
                            {"143", -0.35f, &SagittalPlaneMatrix, SagittalPlaneFlipped},
                            {"145", -0.1f, &AxialPlaneMatrix, AxialPlaneFlipped}};
    for (const Plane& plane : planes) {
        const std::shared_ptr<PictureButton3D> button = Control3D::Make<PictureButton3D>(
            window.get(), Translation(plane.x, -0.725f, 0.01f), String(plane.picture), String(plane.picture));
        button->Color = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
        button->Size = glm::vec2(0.2f, 0.2f);
        button->PictureScale = 0.9f;
        const glm::dmat4* orientation = plane.orientation;
        const bool flip = plane.flip;
        button->SetClickHandler([slice, orientation, flip] {
            if (slice) slice->SetOrientation(*orientation, flip);
        });
        window->AddChild(button);
    }
    return window;
}

// A side window: the windows' common colour and size, facing the user at the point.
template <typename Window>
std::shared_ptr<Window> MakeSideWindow(const glm::vec3& point) {
    const std::shared_ptr<Window> window = Control3D::Make<Window>(nullptr, glm::mat4(1.0f));
    window->Color = glm::vec4(0.2f, 0.2f, 0.4f, 1.0f);
    window->Size = glm::vec2(1.5f, 1.75f);
    PlaceFacingOrigin(window.get(), point);
    window->Build();
    return window;
}

}  // namespace

void VRDocument::Initialize() {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    if (!root) return;
    Tooltip = BuildTooltip();
    VolumeFrame = BuildVolumeFrame();
    MainWindow = MakeMainWindow();
    // Hidden before it joins the tree, so no pass of the input thread hovers it.
    MainWindow->SetHidden(true);
    root->AddChild(MainWindow);

    TextWindow = MakeSideWindow<TextWindow3D>(glm::vec3(-1.5f, 0.0f, -1.0f));
    TextWindow->SetHidden(true);
    root->AddChild(TextWindow);
    // Every selection made in VR brings the page back into view.
    SetVRSelectionWindow(TextWindow);

    HierarchyWindow = MakeSideWindow<HierarchyWindow3D>(glm::vec3(1.5f, 0.0f, -1.0f));
    root->AddChild(HierarchyWindow);

    // The text window shows the overlap report of each new area of interest.
    SetReportViewer([window = TextWindow](const String& page) { window->ShowPage(page); });
    ConnectAreaSignal();
    // The menus' actions now have a scene to act on.
    InstallVRSceneActions();
}

void VRDocument::SelectElement(std::int32_t uid) { SelectVRElement(uid); }
