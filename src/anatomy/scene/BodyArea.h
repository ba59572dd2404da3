#pragma once
// The scene of one reference body area: its anatomical structures and the
// tool objects drawn with them (three element groups), the slice grid of the
// area's reference scans, the three transforms that place the anatomy
// (template), the view of it (view) and the whole scene (scene), slice
// navigation by the process-wide click position, the link to one volume and
// the freehand drawings. The scene controller owns the current one, makes it
// when a body area is loaded and sets it up from the body area's definition.
//
// Spaces: template space holds the structure meshes and the scan volume and
// runs from 0 to the extent on each axis; world space is what the views
// show, M · template (see GetFullMatrix), centred on the origin. Matrices
// are column-major and apply to column vectors, products right to left.
//
// Threads: made and set up on the main thread with the render context
// current; drawn there; the mouse handlers, the tool forms, render tasks and
// the VR code set transforms and click positions from their own threads.
// Locks, all re-entrant except the leaves, outermost first:
//   slice lock (the scan-slice set; held across NextScanSlice and
//   PreviousScanSlice with their nested calls and across the set-up's set
//   replacement and alignment reset) -> transform lock (the three
//   transforms, the 2D matrices, the centre offset; every setter and matrix
//   getter, and the view-translation write of SetClickPosition) -> grid
//   lock (leaf: the slice grid and the definition values).
// The drawing locks A and B, the linked-object lock, the mask-marker lock
// and the area-of-interest list's lock are held by nothing else. The click
// and hover positions are process-wide values under a lock of their own;
// the draw settings are read and changed only through CurrentSettings.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "anatomy/drawing/DrawMode.h"
#include "anatomy/scene/AreaOfInterestList.h"
#include "foundation/text/Color.h"
#include "foundation/text/String.h"
#include "gl/window/MouseEventArgs.h"
#include "gui/root/ControlSlot.h"
#include "volume/elements/ElementGroup.h"

class BasicVolumeTexture;
class Camera;
class Element;
class FrameBufferObject;
class ProgressIndicator;
class VolumeDepthPeel;
class VolumeTexture;

class BodyArea : public std::enable_shared_from_this<BodyArea> {
    // Only Make constructs: a body area hands out shared pointers to itself.
    struct MakeToken {
        explicit MakeToken() = default;
    };

public:
    using Pointer = std::shared_ptr<BodyArea>;
    using Signal = boost::signals2::signal<void()>;

    // The slice grid's fixed pixel counts.
    static constexpr std::int32_t GridWidth = 512;
    static constexpr std::int32_t GridHeight = 512;
    // Root uids of the structure group and of the two tool groups.
    static constexpr std::int32_t AnatomyRootUid = 5004664;

    // Rotation (used as stored), translation (w ignored) and per-axis scale
    // (x, y, z used) of the anatomy.
    struct TemplateTransform {
        glm::dmat4 rotation{1.0};
        glm::dvec4 translation{0.0, 0.0, 0.0, 1.0};
        glm::dvec4 scale{1.0, 1.0, 1.0, 1.0};
    };
    // Rotation, translation and uniform scale of the view or the scene.
    struct UniformTransform {
        glm::dmat4 rotation{1.0};
        glm::dvec4 translation{0.0, 0.0, 0.0, 1.0};
        double scale = 1.0;
    };
    // The slice grid and the values the set-up takes from the definition.
    struct Grid {
        std::int32_t depth = 512;  // trunc(extent z / slice thickness)
        double voxelSizeX = 1.0;
        double voxelSizeY = 1.0;
        double sliceThickness = 1.0;
        glm::dvec3 extent{1.0};
        std::int32_t firstSlice = 0;
        std::int32_t lastSlice = 0;
        std::int32_t sliceCount = 0;  // last - first + 1
    };
    // The texture-mask tool's marker: three circles (shape 0) or a cube,
    // drawn only when size (radius or half edge) > 0; centre in template
    // space.
    struct MaskMarker {
        std::int32_t shape = 0;
        Color color{255, 0, 255, 255};
        float size = -1.0f;
        glm::dvec3 centre{-3.4028234663852886e38};
    };

    // A new body area: extent 1, no scan slices, identity transforms, the
    // interaction time stamp now. Makes the label font when the process has
    // none (LabelFont.h). Main thread, render context current.
    static Pointer Make();
    explicit BodyArea(MakeToken);
    // The tool elements stay in the element registry.
    virtual ~BodyArea();
    BodyArea(const BodyArea&) = delete;
    BodyArea& operator=(const BodyArea&) = delete;

    // --- Set-up ---

    // Applies the definition of that body-area number: grid, slice values,
    // extent, the scan-slice set, default draw settings and lighting, reset
    // alignment, 2D zoom and 3D distance for the window. A number without a
    // definition changes nothing.
    void SetupFromDefinition(std::int32_t number);
    Grid GetGrid() const;

    // --- Groups and members other parts of the scene fill ---

    ElementGroup& GetAnatomicalStructures() { return anatomicalStructures_; }
    ElementGroup& GetBodyAreaTools() { return bodyAreaTools_; }
    ElementGroup& GetCustomObjects() { return customObjects_; }
    AreaOfInterestList& GetAreasOfInterest() { return areasOfInterest_; }

    // The scene controller's volume sets and ray caster, set by it when it
    // loads the body area and every frame; this class never makes them.
    void SetScanVolumes(std::shared_ptr<VolumeTexture> volumes) { scanVolumes_.Set(std::move(volumes)); }
    std::shared_ptr<VolumeTexture> GetScanVolumes() const { return scanVolumes_.Get(); }
    void SetAuxiliaryVolumes(std::shared_ptr<VolumeTexture> volumes) { auxiliaryVolumes_.Set(std::move(volumes)); }
    std::shared_ptr<VolumeTexture> GetAuxiliaryVolumes() const { return auxiliaryVolumes_.Get(); }
    void SetRayCaster(std::shared_ptr<VolumeDepthPeel> rayCaster) { rayCaster_.Set(std::move(rayCaster)); }
    std::shared_ptr<VolumeDepthPeel> GetRayCaster() const { return rayCaster_.Get(); }

    MaskMarker GetMaskMarker() const;
    void SetMaskMarker(const MaskMarker& marker);
    // Set while an area-of-interest outline is drawn in a 2D view.
    bool IsAreaOfInterestStroke() const { return areaOfInterestStroke_.load() != 0; }
    void SetAreaOfInterestStroke(bool on) { areaOfInterestStroke_.store(on ? 1 : 0); }
    // The monotonic clock's milliseconds at construction and at the last 3D
    // rotation drag; the precession runs from it.
    double GetInteractionTime() const { return interactionTime_.load(); }
    void TouchInteractionTime();

    // --- Transforms (transform lock) ---

    // Each emits TransformChanged after the change.
    void SetTemplateTransform(const glm::dmat4& rotation, const glm::dvec4& translation, const glm::dvec4& scale);
    void SetViewTransform(const glm::dmat4& rotation, const glm::dvec4& translation, double scale);
    // Emits nothing.
    void SetSceneTransform(const glm::dmat4& rotation, const glm::dvec4& translation, double scale);
    // Read, change and store in one hold of the transform lock, so an edit
    // made by another thread at the same time is kept; then TransformChanged
    // (outside the lock). The change must take no lock of the body area.
    void EditTemplateTransform(const std::function<void(TemplateTransform&)>& change);
    void EditViewTransform(const std::function<void(UniformTransform&)>& change);
    // The scene transform's edit: one hold of the lock, no signal (as
    // SetSceneTransform). The change must take no lock of the body area.
    void EditSceneTransform(const std::function<void(UniformTransform&)>& change);
    TemplateTransform GetTemplateTransform() const;
    UniformTransform GetViewTransform() const;
    UniformTransform GetSceneTransform() const;

    // T(E/2) · T(t) · S · R · T(-E/2) of each transform, E the extent.
    glm::dmat4 GetTemplateMatrix() const;
    glm::dmat4 GetViewMatrix() const;
    glm::dmat4 GetSceneMatrix() const;
    // T(-c), c the centre offset.
    glm::dmat4 GetCentringTranslation() const;
    // The scene matrix on the camera side (outer) when ClipPlaneLock is on,
    // else on the model side (inner); the other one is the identity. The
    // frame passes the flag of its copy of the settings, so the two it asks
    // for always agree; without it the live setting is read.
    glm::dmat4 GetOuterSceneMatrix() const;
    glm::dmat4 GetInnerSceneMatrix() const;
    glm::dmat4 GetOuterSceneMatrix(bool clipPlaneLock) const;
    glm::dmat4 GetInnerSceneMatrix(bool clipPlaneLock) const;
    // Template matrix · the centre of the extent.
    glm::dvec4 GetTemplateCentre() const;
    // M = outer · inner · centring · view · template: template to world.
    glm::dmat4 GetFullMatrix() const;
    // outer · inner · centring · view: M without the template, the world
    // side the scan sets' own objects are drawn and searched under.
    glm::dmat4 GetPlacementMatrix() const;
    // The centre offset; the per-frame update makes it GetTemplateCentre.
    glm::dvec4 GetCentreOffset() const;
    void SetCentreOffset(const glm::dvec4& offset);
    void UpdateCentreOffset() { SetCentreOffset(GetTemplateCentre()); }
    // The 2D slice pass's matrices: the fixed base (identity), and zoom and
    // rotation as the frame rebuilds them.
    const glm::dmat4& GetBaseSliceMatrix() const { return baseSliceMatrix_; }
    glm::dmat4 GetZoom2DMatrix() const;
    glm::dmat4 GetRotation2DMatrix() const;
    void Set2DMatrices(const glm::dmat4& zoom, const glm::dmat4& rotation);

    // M · p with p's own w, the result's w set to 1.
    glm::dvec4 TemplateToWorld(const glm::dvec4& p) const;
    glm::dvec3 TemplateToWorld3(const glm::dvec3& p) const;
    // M⁻¹ · (p.x, p.y, p.z, 1), the result's w set to 1.
    glm::dvec4 WorldToTemplate(glm::dvec4 p) const;

    // Every transform to identity rotation, zero translation and scale 1,
    // through the setters: TransformChanged twice.
    void ResetAlignment();
    // Default draw settings, identity view and scene, the main camera's
    // home view, the click position back to the origin and onto a scan
    // slice, the window's 2D zoom. Main thread.
    void ResetView();

    // --- Click and hover positions (process-wide, world space) ---

    // Stores (x, y, z, 1). With RecenterMode on and neither the left nor the
    // right button held in the last scene mouse event, the view translation
    // becomes WorldToTemplate(origin) - click, under the transform lock.
    void SetClickPosition(const glm::dvec4& p);
    // (0, 0, 0, 1) when x, y or z is NaN.
    static glm::dvec4 GetClickPosition();
    void ResetClickPosition();
    // Moves the click by (d.x voxels, d.y voxels, d.z slices) and d.w.
    void StepClickPosition(const glm::dvec4& d);
    void SetClickPositionFromTemplate(const glm::dvec4& p);
    static void SetHoverPosition(const glm::dvec4& p);
    static glm::dvec4 GetHoverPosition();

    // --- Slices ---

    // trunc((E.z/2 + z) / slice thickness), toward zero, with a quotient
    // within 1e-9 of a whole slice taken as that slice: SliceToZ(s) must
    // come back as s whatever rounding the sum met.
    std::int32_t ZToSlice(double z) const;
    // s · slice thickness - E.z/2.
    double SliceToZ(std::int32_t slice) const;
    // The slice of the click position, from 0; the index adds the first slice.
    std::int32_t GetCurrentSlice() const;
    std::int32_t GetCurrentSliceIndex() const;
    // Smallest and largest scan slice; 0 for an empty set.
    std::int32_t GetFirstScanSlice() const;
    std::int32_t GetLastScanSlice() const;
    // True when the index has no scan image.
    bool IsSliceEmpty(std::int32_t index) const;
    std::set<std::int32_t> GetScanSlices() const;
    // To the next (previous) scan slice, or one slice on (back) when there
    // is none; with ClampScrollToggle on, back inside the scan slices.
    void NextScanSlice();
    void PreviousScanSlice();
    // The click to the centre of the element's bounding box, then onto a
    // scan slice. A uid without an element, or an element without a mesh,
    // does nothing.
    void GoToElement(std::int32_t uid);

    // --- Linked volume ---

    // A weak link: an empty pointer unlinks.
    virtual void SetLinkedObject(const std::shared_ptr<BasicVolumeTexture>& volume);
    // Empty when nothing is linked or the volume is gone.
    virtual std::shared_ptr<BasicVolumeTexture> GetLinkedObject();

    // --- Drawing A, the freehand drawing on the slices (its lock) ---

    void SetDrawColor(Color color);
    bool SaveDrawing(const String& path);
    // merge: the file's strokes are added; otherwise the file's drawing
    // replaces drawing A whole (strokes, colour, point size, eraser radius).
    void LoadDrawing(const String& path, bool merge);
    void ClearDrawing();
    // The answer to the draw tools' reset question: 1 and -1 replace
    // drawing A by an empty one; any other answer keeps it.
    void ResetDrawing(std::int32_t answer);
    // A copy of drawing A.
    DrawMode GetDrawing() const;
    // change(drawing A) under its lock: a stroke step from a tool's thread.
    // The change must take no other lock of the body area.
    void EditDrawing(const std::function<void(DrawMode&)>& change);

    // ===== Per-frame update and rendering (BodyAreaUpdate.cpp,
    // BodyAreaRender2D.cpp, BodyAreaRender3D.cpp, BodyAreaWireMarkers.cpp).
    // Main thread, render context current, unless said otherwise. =====

    using VolumePointer = std::shared_ptr<BasicVolumeTexture>;
    using FrameBufferPointer = std::shared_ptr<FrameBufferObject>;

    // The per-frame update: the scene controller's volume sets (each given
    // a pointer to this body area's extent), drawing A's eraser radius, the
    // view-scale clamp, the centre offset, the 2D zoom and rotation
    // matrices, the template-scale floor, the bounding box and crosshairs,
    // the element framebuffer and, with EnabledPrecess, the precession.
    void Update();
    // The frame: nothing without scan slices; otherwise the 3D pass (with
    // Enabled3D) and the 2D pass, each composited over the window, the
    // later on top: 3D first while the eye separation is <= 0.
    void Render();
    // The bounding box's twelve tubes from the template matrix, rebuilt
    // only when it is shown left, right and highlighted and the matrix
    // differs from the one the last rebuild used (process-wide).
    void UpdateBoundingBox();
    // The click, hover and origin crosshairs (made hidden on first use),
    // each rebuilt only while shown or highlighted and when its position
    // differs from the one its last rebuild used (process-wide).
    void UpdateCrosshairs();
    // Rotate3DPrecession: (0, 0, 0) for 10 s after the interaction time
    // stamp, then a circle of radius 5 every 8 s, on the monotonic clock.
    void UpdatePrecession();

    // The 2D pass into "BodyArea2D", the labels and the composite.
    void Render2DPass();
    // The 3D pass into "BodyArea3D" and its composite.
    void Render3DPass();
    // One slice into buffer 1 of the framebuffer under the 2D pan, zoom,
    // rotation and the base matrix, with the overlays.
    void RenderSlice2D(const FrameBufferPointer& target, const glm::dvec4& click, const glm::dmat4& base,
                       const VolumePointer& filter);
    // One slice into buffer 1 of the framebuffer, centred and fitted to its
    // size (the 2D views and the headset). Nothing without a framebuffer.
    void RenderSliceToTarget(const FrameBufferPointer& target, const glm::dvec4& click, const glm::dmat4& view,
                             const VolumePointer& filter, bool overlays);
    // matrix · S(d, d, d), d = min(width, height) / |extent| when the
    // smallest extent component is positive, else 1.
    glm::dmat4 GetSliceFitMatrix(std::int32_t width, std::int32_t height, const glm::dmat4& matrix) const;
    // (Zoom2D.x + 0.5) · Zoom2D.z, negated with Flip2D.x; y alike. From the
    // frame's copy of the draw settings.
    static double GetZoom2DX();
    static double GetZoom2DY();
    // Clears buffer 1 and draws the scan and auxiliary sets' slices through
    // the click with that normal (only the filter volume when one is
    // given), then the overlays when asked.
    void DrawSliceContent(const FrameBufferPointer& target, const glm::dvec4& click, const glm::dvec4& normal,
                          const VolumePointer& filter, bool overlays);
    // The cut structures of the three groups, the scan set's own objects,
    // drawings A and B and the mask marker. Nothing without the programs
    // "Solid Cross Section" and "Solid Cross Section Lines".
    void DrawSliceOverlays(const FrameBufferPointer& target, const glm::dvec4& click, const glm::dvec4& normal);
    // The 3D scene into the framebuffer through the ray caster, seen by the
    // camera. The last argument is not read.
    void Render3D(const FrameBufferPointer& target, const std::shared_ptr<Camera>& camera,
                  const std::shared_ptr<void>& unused);
    // The shown and highlighted structures as lit surfaces in their own
    // colours, seen by the camera over a width x height view into the
    // framebuffer bound now, partly opaque and in front of the scan, which
    // would hide them inside the body: a headset eye lays them over the
    // scene's picture, so a structure shown from the headset shows there.
    // Main thread, render context current.
    void DrawShownStructures(const std::shared_ptr<Camera>& camera, std::int32_t width, std::int32_t height);
    // VolumeDepthPeel::Render into the framebuffer with RenderOpaqueScene
    // as its mesh callback; nothing without a ray caster.
    void RenderVolume(const FrameBufferPointer& target, const std::shared_ptr<Camera>& camera,
                      const glm::dmat4& model);
    // The shown structures, tools, the scan set's objects, the drawings
    // and the mask marker as solids under n.
    void RenderOpaqueScene(const glm::dmat4& n);

    // The tool elements of the update; null before the first one.
    Element* GetBoundingBoxElement() const { return boundingBox_; }
    Element* GetClickCrosshair() const { return clickCrosshair_; }
    Element* GetHoverCrosshair() const { return hoverCrosshair_; }
    Element* GetOriginCrosshair() const { return originCrosshair_; }

    // Set by the presentation form while it is shown: the 2D pass then
    // draws no slice number and no orientation letters. Any thread.
    static void SetPresentationFormShown(bool shown);
    static bool IsPresentationFormShown();

    // The mask marker's shapes, in the colour given (also the current
    // program's "SolidColor"), with line width 1.414: three circles of
    // 360 vertices in the three axis planes, or three squares through the
    // centre and the cube's faces as one loop of 24 corners.
    static void DrawWireSphere(const glm::dvec3& centre, double radius, const Color& colour);
    static void DrawWireCube(const glm::dvec3& centre, double halfSize, const Color& colour);

private:
    // The mask marker at its centre when its size is > 0.
    void DrawMaskMarker();
    // Drawings A and B under the current drawing state.
    void DrawDrawings();
    // Takes the extent pointer back from both sets when they hold it.
    void ReleaseViewAnchors();
    // The sets the update gave the extent pointer to (main thread): a set
    // replaced in its slot gives the pointer back at the next update.
    std::weak_ptr<VolumeTexture> anchoredScanVolumes_;
    std::weak_ptr<VolumeTexture> anchoredAuxiliaryVolumes_;

public:
    // ===== End of per-frame update and rendering. =====

    // ===== Tool regions, areas of interest and overlap queries =====
    // (AreaOfInterestList.cpp, RegionFromPoints.cpp, BodyAreaTools.cpp,
    // BodyAreaQueries.cpp.) Points are world positions unless named
    // template; the tool meshes are built in template space. The tools call
    // these from their own tasks and the VR thread, never two of one kind at
    // once.

    // Receives a query's answers once, on the calling thread; released after.
    using OverlapCallback = std::function<void(std::vector<OverlapInfo>& results)>;
    // World distance -> uid, ascending, equal distances kept.
    using NearStructures = std::multimap<double, std::int32_t>;

    // Drawing B, the outline of the area being drawn: the stroke handlers
    // add template points in its colour at width 2 (under its own lock).
    void AddAreaOfInterestPoint(const glm::vec3& p);
    DrawMode GetAreaOfInterestDrawing() const;
    // Drawing B's colour and the draw setting AreaOfInterestColor.
    void SetAreaOfInterestColor(Color color);
    // Drawing B's last stroke becomes an area (AreaOfInterestList::Add with
    // the normal's x, y, z and the voxel size and slice thickness), which
    // joins "Custom Objects"; drawing B is cleared and the stroke flag
    // dropped, then AreasOfInterestChanged. Log scope "FinalizeDrawnElement".
    // The slice views pass (0, 0, 1, 0), the 3D view (1, 1, 1, 1).
    void FinishAreaOfInterest(const glm::dvec4& normal);
    // Every area leaves "Custom Objects" and the list, meshes detached;
    // AreasOfInterestChanged. The next area query computes afresh.
    void ClearAreasOfInterest();

    // The drill region ("Drill Tool Region" in "Custom Objects", made on
    // first use in (76, 127, 126, 255)) becomes a sphere of 36 slices and
    // stacks in the colour; DrillToolChanged.
    void SetDrillSphere(const glm::dvec4& centre, float radius, Color color);
    // A blue sphere when origin equals destination (all four components),
    // else a capsule from destination to origin that keeps the region's
    // colour; DrillToolChanged.
    void SetDrillTool(const glm::dvec4& origin, const glm::dvec4& destination, float radius);
    // Detaches the drill region's mesh and takes it out of "Custom
    // Objects"; DrillToolChanged.
    void ClearDrillTool();
    // The proximity target ("Proximity Tool Target" in "Body Area Tools",
    // yellow, made on first use) becomes a crosshair of half length 5 and
    // radius 0.25 at the point.
    void SetProximityTarget(const glm::dvec4& point);
    void ClearProximityTarget();
    // The scene label: the text shown beside the marked point in the 3D
    // view (the proximity tool's nearest structure); empty for none. Any
    // thread.
    void SetSceneLabel(String text);
    String GetSceneLabel() const;
    // Detaches the deform marker's mesh and takes it out of "Body Area
    // Tools" (nothing in this system fills the slot).
    void ClearDeformLocation();
    // The tool elements; null before first use.
    Element* GetDrillRegion() const;
    Element* GetProximityTarget() const;
    Element* GetDeformMarker() const;

    // The midline (-1, 0, 0, float(E.x / 2)) carried through the template
    // matrix by TransformPlane: side 1 of an answer is where its value is
    // <= 0, side 2 where it is >= 0.
    glm::dvec4 GetMidlinePlane() const;

    // The queries: each replaces the element selection by the structures
    // answered (an empty answer empties it) and calls the callback once
    // with a copy of the answers; see ElementGroup::ComputeOverlaps.
    //
    // The structures the tool's working mesh touches. A tool outside
    // "Anatomical Structures" is carried into template space first: from
    // the scan volume set's own group by (set inverse model) · template⁻¹,
    // from a volume's group by template⁻¹ · (set inverse model) · (volume
    // inverse model). Without a tool or a scan volume set the callback is
    // released uncalled.
    void CalculateCustomToolIntersections(ProgressIndicator& progress, OverlapCallback callback, Element* tool);
    // The answers of every area of interest, in area order, each computed
    // at the area's first query and kept until ClearAreasOfInterest. When
    // the two lists disagree in length: logged "For some reason, the AOI
    // wasn't right", the callback released uncalled.
    void CheckAreaOfInterestIntersections(ProgressIndicator& progress, OverlapCallback callback);
    // The structures the drill region touches; empty without one.
    void CalculateDrillIntersections(ProgressIndicator& progress, OverlapCallback callback);
    // For every structure with a mesh (visibleOnly: shown or highlighted),
    // the world distance from p to its nearest point, searched in parallel;
    // with a scan volume set, its volumes' objects too. A point inside a
    // closed structure is at distance 0 whatever the transforms round.
    void FindElementsNear(const glm::dvec4& p, NearStructures& out, bool visibleOnly);
    // The structures within maxDistance of the template point, nearest
    // first, each with sides 3: searched by the scene controller's body
    // area (this one when the controller holds none).
    void FindNearbyStructures(const glm::dvec4& point, double maxDistance, OverlapCallback callback);

private:
    // The tool element in the slot, made (named and coloured so, and added
    // to the group with the signal) when missing; null when it cannot be made.
    Element* ToolElementOrMake(Element* BodyArea::*slot, const char* name, Color color, ElementGroup& group);
    Element* ToolElement(Element* BodyArea::*slot) const;
    // Guards the drill, proximity and deform slots: queries read them on
    // the tools' threads while another tool sets them.
    mutable std::mutex toolSlotLock_;
    String sceneLabel_;  // guarded by toolSlotLock_

public:
    // ===== End of tool regions, areas of interest and overlap queries =====

    // ===== Mouse handling (BodyAreaMouse2D.cpp, BodyAreaMouse3D.cpp,
    // BodyAreaPick.cpp). The handlers run on the mouse input thread (a
    // headset controller calls them on the main thread). Each leaves a
    // consumed event alone beyond the hover (and, for 2D clicks, the click)
    // position; a 2D handler works on a copy and ORs its consumed flag
    // back. `pick` is true when the scene controller calls, the view's own
    // flag otherwise. The pointer signals are DataSynk's PointerEvent then
    // PointerEventLate, emitted only while a controller exists. =====

    // What the last 3D render into "BodyArea3D" used: the whole model-view
    // (camera · inner scene · view · template) and that framebuffer's
    // size. Published at the end of Render3D, read by PickElement3D.
    struct PickView {
        bool valid = false;
        glm::dmat4 modelView{1.0};
        std::int32_t width = 0;
        std::int32_t height = 0;
    };
    PickView GetPickView() const;
    // The cameras "MainView" and "Camera2D" for the drag and wheel
    // gestures; the camera map is the main thread's, so the scene
    // controller hands them over there every frame. Empty: no gesture.
    void SetSceneCameras(std::shared_ptr<Camera> mainView, std::shared_ptr<Camera> camera2D);

    void OnMouseMove3D(MouseEventArgs& e, bool pick);
    void OnLeftClick3D(MouseEventArgs& e, bool pick);
    void OnRightClick3D(MouseEventArgs& e, bool pick);
    void OnLeftDrag3D(MouseEventArgs& e, bool pick);
    // Middle clicks and drags do nothing in 3D.
    void OnMiddleButton3D(MouseEventArgs& e);
    // Orbit, pan or look with the main camera; restarts the precession delay.
    void OnRightDrag3D(MouseEventArgs& e);
    void OnMouseWheel3D(MouseEventArgs& e);
    // The structure under the mouse in the last 3D render, with the hit in
    // world space (w = 1); null without a "BodyArea3D" render to go by.
    Element* PickElement3D(const MouseEventArgs& e, glm::dvec4& hit) const;
    // The ray pick between two template points of "Anatomical Structures"
    // and the scan volumes' own meshes (GetPickGroups): the first hit along
    // the ray, in world space (w = 1).
    Element* PickElement(const glm::dvec3& nearPoint, const glm::dvec3& farPoint, glm::dvec4& hit) const;
    // GUI units to window pixels (y from the bottom), then gluUnProject at
    // depths 0 and 1; both (0, 0, 0, 1) when either fails.
    static void UnprojectMouse(const glm::dmat4& modelView, const glm::dmat4& projection, const glm::ivec4& viewport,
                               double mouseX, double mouseY, glm::dvec4& nearPoint, glm::dvec4& farPoint);

    // The event is already in world coordinates on the slice plane.
    void OnMouseMove2D(const FrameBufferPointer& target, MouseEventArgs& e, const glm::dvec4& normal, bool pick);
    void OnLeftClick2D(const FrameBufferPointer& target, MouseEventArgs& e, const glm::dvec4& normal, bool pick);
    void OnRightClick2D(const FrameBufferPointer& target, MouseEventArgs& e, bool pick);
    // The third row of the view matrix is the slice normal of an outline.
    void OnLeftDrag2D(const FrameBufferPointer& target, MouseEventArgs& e, const glm::dmat4& view, bool pick);
    // Steps the click position by ±step with the vertical drag (2D only).
    void OnRightDrag2D(const FrameBufferPointer& target, MouseEventArgs& e, const glm::dvec4& step);
    // Pans the 2D camera with the drag reversed; never consumes.
    void OnMiddleDrag2D(const FrameBufferPointer& target, MouseEventArgs& e);
    void OnMiddleClick2D(const FrameBufferPointer& target, MouseEventArgs& e);
    // Ctrl: 2D rotation; EnableMouseScroll: slices; else zoom (2D on) or
    // a step of the click position (2D off).
    void OnMouseWheel2D(const FrameBufferPointer& target, MouseEventArgs& e, const glm::dvec4& step, bool pick);

    // The main controls' multiple-highlight switch: a 2D pick highlights
    // every structure near the mouse instead of the first.
    static std::atomic<bool> MultipleHighlight;

private:
    // What the 2D and 3D picks search: "Anatomical Structures" in template
    // space, then each scan volume's group (the filters' computed meshes),
    // with the map from template space into that group's frame as the views
    // draw it: the elements' model matrix is the scene matrix for the
    // volumes' groups and scene · template for the structures, so the map
    // is the template matrix. Holds the volumes while a pick runs.
    struct PickGroup {
        ElementGroup* group = nullptr;
        glm::dmat4 templateToGroup{1.0};
    };
    struct PickGroups {
        std::vector<VolumePointer> volumes;
        std::vector<PickGroup> groups;
    };
    PickGroups GetPickGroups() const;
    // The structures near the template point in the 2D view's picture, each
    // group's in its own order; the groups drawn last (over the others)
    // first.
    std::vector<Element*> PickNear2D(const FrameBufferPointer& target, const glm::dvec4& templatePoint) const;
    // Highlights the 2D pick as the switch says; false for an empty pick.
    static bool HighlightPicked(const std::vector<Element*>& picked);
    // Drawing A's stroke step under its lock: erase, add or end.
    void StrokeDrawingA(const MouseEventArgs& e, const glm::dvec4& templatePoint);
    // Publishes what Render3D used for the pick.
    void SetPickView(const PickView& view);

    mutable std::mutex pickViewLock_;
    PickView pickView_;
    SharedSlot<Camera> mainViewCamera_;
    SharedSlot<Camera> camera2D_;

public:
    // ===== End of mouse handling. =====

    // --- Signals (process-wide, no arguments; slots run on the emitter) ---

    // After SetTemplateTransform and SetViewTransform.
    static Signal& TransformChanged();
    static Signal& AreasOfInterestChanged();
    static Signal& DrillToolChanged();

private:
    glm::dmat4 TemplateMatrixLocked(const glm::dvec3& extent) const;
    glm::dmat4 PlacementMatrixLocked(const glm::dvec3& extent, bool clipPlaneLock) const;
    void ApplyWindowZoom(double extentLength);
    void SetClickZ(double z);

    // Groups first: the tool slots below point at their members.
    ElementGroup anatomicalStructures_;
    ElementGroup bodyAreaTools_;
    ElementGroup customObjects_;
    // Tool elements, made on first use and never freed while the body
    // area lives (the registry owns them): bounding box, drill region,
    // proximity target, deform marker.
    Element* boundingBox_ = nullptr;
    Element* drillRegion_ = nullptr;
    Element* proximityTarget_ = nullptr;
    Element* deformMarker_ = nullptr;
    AreaOfInterestList areasOfInterest_;
    Element* clickCrosshair_ = nullptr;
    Element* hoverCrosshair_ = nullptr;
    Element* originCrosshair_ = nullptr;

    mutable std::recursive_mutex sliceLock_;
    std::set<std::int32_t> scanSlices_;

    SharedSlot<VolumeTexture> scanVolumes_;
    SharedSlot<VolumeDepthPeel> rayCaster_;
    SharedSlot<VolumeTexture> auxiliaryVolumes_;

    mutable std::recursive_mutex drawingLockA_;
    DrawMode drawingA_;
    mutable std::recursive_mutex drawingLockB_;
    DrawMode drawingB_;
    std::atomic<std::uint8_t> areaOfInterestStroke_{0};
    mutable std::mutex maskMarkerLock_;
    MaskMarker maskMarker_;

    mutable std::mutex gridLock_;
    Grid grid_;
    const glm::dmat4 baseSliceMatrix_{1.0};

    mutable std::recursive_mutex transformLock_;
    TemplateTransform template_;
    UniformTransform view_;
    UniformTransform scene_;
    glm::dmat4 zoom2D_{1.0};
    glm::dmat4 rotation2D_{1.0};
    glm::dvec4 centreOffset_{0.0, 0.0, 0.0, 1.0};

    mutable std::mutex linkedObjectLock_;
    std::weak_ptr<BasicVolumeTexture> linkedObject_;

    std::atomic<double> interactionTime_{0.0};
};
