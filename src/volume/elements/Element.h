#pragma once
// One structure of the scene, kept in a process-wide registry by uid. The
// registry owns every element for the life of the process, so lists, groups
// and volumes hold plain pointers. Custom elements (tool markers, volume
// frames) take negative uids counting down.
//
// Besides the record this class owns the process-wide element state: the
// shown list, the highlight list with its text and time, the selection list
// and the list of elements that carry a mesh (their signals are in
// ElementSignals.h).
//
// Tools, forms, loading tasks and the mouse thread change an element while
// the frame draws it, so every field has one guard:
// - the display flags and the colours are atomics, read by drawing without
//   a lock;
// - uid is fixed once the element is registered; parent uid, name, search
//   term, synonyms, searchable and tag are set before an element is shared
//   (Read) or under the registry lock (CreateCustom), and read under it;
// - the three meshes, kind and bounds change together under the one
//   process-wide mesh lock, which drawing holds across a pass. Every mesh
//   getter copies the shared pointer under that lock: a copy taken while
//   another thread replaces the pointer would be a data race;
// - the billboard fields are under the process-wide billboard lock;
// - each process-wide list has a lock of its own.
// Lock order where two are held: mesh lock, then mesh-list lock; registry
// lock before the element loader's search-name lock. No element operation
// holds two of its own locks at once, except that Highlight emits while it
// holds the highlight-list lock: a slot of the highlight signal must not wait
// for a lock that a thread calling Highlight may hold.
//
// VTK stays out of this header: callers of GetBounds include
// vtkBoundingBox.h, callers of Rasterize vtkImageData.h and vtkSmartPointer.h.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/text/Color.h"
#include "foundation/text/String.h"
#include "gl/meshes/ComplexObject.h"
#include "gui/widgets/ColorVariable.h"

class FrameBufferObject;
class TextureHandle;
struct ElementDrawState;
struct OverlapInfo;
class vtkBoundingBox;
class vtkImageData;
struct ElementStatus;
struct MouseEventArgs;
namespace Poco {
class BinaryReader;
}
namespace tinyxml2 {
class XMLElement;
}

// Where and how a picture stands in the scene as an element's billboard.
// The element carries the fields; the billboard alignment tool sets them.
struct ElementBillboard {
    // Texture name of the picture; empty: the element is no billboard.
    String image;
    glm::dmat4 orientation{1.0};
    glm::dvec3 offset{0.0};
    glm::dvec2 scale{1.0, 1.0};
    double tilt = 0;      // degrees
    double rotation = 0;  // degrees
    double strength = 0;
    double opacity = 1;
};

// The bitwise AND of two kind bit sets (see Element::KindReference).
constexpr std::uint8_t HasElementKind(std::uint8_t a, std::uint8_t b) { return a & b; }

class Element {
public:
    // The parent uid custom elements are filed under.
    static constexpr std::int32_t CustomParentUid = 0x3FFFFFFF;
    // The uid the first custom element takes.
    static constexpr std::int32_t FirstCustomUid = -1000000;
    // The process-wide lists and the registry are prepared for this many.
    static constexpr std::size_t ListCapacity = 65535;

    // Kind bits of attached meshes.
    static constexpr std::uint8_t KindReference = 1;
    static constexpr std::uint8_t KindTool = 2;
    static constexpr std::uint8_t KindCalculated = 4;

    // A change of the display flags: a side left empty keeps its flag.
    struct VisibilityChange {
        std::optional<bool> left{};
        std::optional<bool> right{};
        // Raise the visibility-changed signal afterwards.
        bool emit = false;
    };

    explicit Element(std::int32_t uid = 0);
    // Deletes the occlusion query: at once on the main thread with the
    // render context current, else through a render task (queries belong to
    // the context that made them).
    ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // --- Registry ---

    // Null when the registry has no such uid; nothing is created.
    static Element* Find(std::int32_t uid);
    // Never null: a missing uid is entered with all defaults.
    static Element* FindOrCreate(std::int32_t uid);
    // A new element with the next custom uid, the name and the custom parent uid.
    static Element* CreateCustom(const String& name);
    // The trimmed name of that uid's element; "ERROR" when the registry has
    // none (nothing is created).
    static String NameOf(std::int32_t uid);

    // One record of the element table, read from the stream: uid, parent
    // uid, tag, colour (which also becomes the table colour), searchable,
    // name, search term, synonyms. A new element that is not registered, so
    // no other thread can see it while it is filled; null (and a failed
    // reader) when the record did not arrive whole.
    static std::unique_ptr<Element> Read(Poco::BinaryReader& reader);
    // The table fields of a record read by Read (parent uid, tag, colours,
    // searchable, name, search term, synonyms); the uid stays. The element
    // loader gives them to an element already registered under the record's
    // key, holding the registry lock.
    void TakeTableFields(const Element& record);

    // --- The record ---

    std::int32_t GetUid() const { return uid; }
    std::int32_t GetParentUid() const;
    // Trimmed copies.
    String GetName() const;
    // The search term, or the name when there is none.
    String GetSearchTerm() const;
    std::vector<String> GetSynonyms() const;
    bool IsSearchable() const;
    std::int32_t GetTag() const;

    Color GetColor() const { return LoadColor(&color); }
    // The colour only: the outline colour keeps its value until the next attach.
    void SetColor(const Color& c) { StoreColor(&color, c); }
    // The colour itself, for the colour form to edit live while it is open
    // (read and written whole through ColorVariable.h, as GetColor and
    // SetColor do). Elements stay in the registry for the whole run.
    Color* ColorField() { return &color; }
    // The colour the element table gives; a different colour counts as the
    // user's change (CollectStatuses).
    Color GetTableColor() const { return tableColor.load(); }
    void SetTableColor(const Color& c) { tableColor.store(c); }
    // The cross-section outline: opaque black for a closed drawn mesh, else
    // the colour the element had when the mesh was attached.
    Color GetOutlineColor() const { return outlineColor.load(); }

    // The result of the occlusion query of the element's last cross-section
    // draw, waiting for it; 0 while the element has no query (its first
    // cross-section draw makes it) and when that draw ran no query (it did
    // not cross the plane or was not drawn). Main thread.
    std::uint32_t GetSamplesPassed();
    bool HasQuery() const { return queryId.load() != 0; }
    // The query's GL name, 0 without one.
    std::uint32_t GetQueryId() const { return queryId.load(); }

    // A copy of the billboard fields, under the billboard lock.
    ElementBillboard GetBillboard() const;

    // --- Billboards ---
    //
    // A picture placed in the scene as a textured rectangle that stands for
    // the element. Every operation below holds the process-wide billboard
    // lock throughout. The document of a picture is found by the SHA-1 of its
    // texture's texels, which is read back from OpenGL: loading and saving
    // need a current context on the calling thread unless the texture's hash
    // is already cached (TextureHandle::GetHash); without either they log
    // and do nothing.

    // Gives the element the picture registered under the texture name, makes
    // it draw as a billboard (DrawBillboardCrossSection, DrawBillboardSolid)
    // from now on, and loads the picture's document.
    static bool SetBillboardImage(Element* element, const String& textureName);
    // Reads the picture's document: true when it parses and its root is
    // "Billboard", the fields then taken from its attributes (a missing one
    // gives its default: identity, zeros). False, fields unchanged, without a
    // picture, a texture or its hash, or a readable document.
    bool LoadBillboard();
    // Writes the picture's document (BillboardDocumentPath of its hash),
    // through a temporary file that replaces the old document only once it
    // is complete. False, nothing written, without a picture, a texture or
    // its hash, or when the write fails.
    bool SaveBillboard();
    // "\Alignments\Billboard." + hash + ".xml" below the working directory.
    static String BillboardDocumentPath(const String& hash);
    // Sets the placement and saves the document. Null: nothing.
    static void SetBillboardAlignment(Element* element, const glm::dmat4& orientation, const glm::dvec3& offset,
                                      const glm::dvec2& scale, double tilt, double rotation);
    void GetBillboardAlignment(glm::dmat4& orientation, glm::dvec3& offset, glm::dvec2& scale, double& tilt,
                               double& rotation) const;
    // Sets the blend in memory only: the next placement change saves it.
    static void SetBillboardBlend(Element* element, float strength, float opacity);
    // The texture's width and height in texels; (0, 0) without one.
    glm::dvec2 GetBillboardImageSize() const;
    // The texture manager's handle on the picture (its default, GL name 0,
    // when the name is not registered).
    std::unique_ptr<TextureHandle> GetBillboardTexture() const;
    // Frees the picture's texture in the texture manager; the element keeps
    // the name. Any thread: without a context the deletion goes to the main
    // thread. Null or no picture: nothing.
    static void ReleaseBillboardImage(Element* element);
    glm::dvec3 GetBillboardOffset() const;
    // T(offset) x inverse(orientation) x R(tilt about (-1, 0, 0)) x
    // R(rotation about (0, 0, -1)) x S(scale x, scale y, 1), in degrees.
    glm::dmat4 GetBillboardMatrix() const;
    // The picture's corners (W x H texels about the origin, in strip order:
    // lower left, lower right, upper left, upper right) carried through the
    // billboard matrix in single precision, then through a in double
    // precision; four zero vectors without a texture.
    std::array<glm::vec4, 4> GetBillboardCorners(const glm::dmat4& a) const;
    // The picture near the cutting plane of a slice view, into the view's
    // buffer 1 under the element's occlusion query: only while its centre is
    // within 5.0 of the plane, fading with the distance. Main thread, inside
    // a group pass.
    static void DrawBillboardCrossSection(Element* element, const std::shared_ptr<FrameBufferObject>& view);
    // The picture as a flat rectangle in the 3D view, into the framebuffer
    // bound. Main thread, inside a group pass.
    static void DrawBillboardSolid(Element* element);

    // --- Meshes ---

    // The first mesh is shared as it is; a further one is merged with the
    // present mesh into a new object. Kind bits accumulate, the bounds follow
    // the mesh, the drawn and working mesh become the mesh, the outline
    // colour is set (see GetOutlineColor), and the element joins the mesh
    // list once. Null element or mesh: nothing.
    static void AttachObject(Element* element, const ComplexObject::Pointer& mesh, std::uint8_t kind);
    // Drops the three meshes and leaves the mesh list; kind, bounds and
    // colours stay.
    static void DetachObject(Element* element);
    // The working mesh becomes the given one (a displaced or smudged copy);
    // Reset gives it the mesh back. Null element: nothing.
    static void SetWorkingObject(Element* element, const ComplexObject::Pointer& mesh);
    static void ResetWorkingObject(Element* element);

    // Copies under the mesh lock; empty without one.
    ComplexObject::Pointer GetObject() const;
    // The drawn mesh, which drawing and the similarity metric use.
    ComplexObject::Pointer GetSecondaryObject() const;
    // The working mesh, which picking, distance, overlap and volume use.
    ComplexObject::Pointer GetWorkingObject() const;
    ComplexObject::Pointer GetObjectLocked() const { return GetObject(); }
    // The same, and empty for a null element.
    static ComplexObject::Pointer GetObjectLocked(const Element* element);
    static ComplexObject::Pointer GetSecondaryObjectLocked(const Element* element);
    static ComplexObject::Pointer GetWorkingObjectLocked(const Element* element);

    // Kind bits and bounds of the attached meshes, under the mesh lock.
    std::uint8_t GetKind() const;
    vtkBoundingBox GetBounds() const;

    // Queries of the working mesh, in its own coordinates.
    // The closest surface point and its squared distance; without a working
    // mesh every coordinate is ComplexObject::NoClosestPoint and the distance
    // is not written.
    glm::dvec3 FindClosestPoint(const glm::dvec3& p, double& squaredDistance) const;
    // Inside the working mesh's bounds and within the squared limit of it
    // (inside it, for a closed mesh).
    bool IsNear(const glm::dvec3& p, double squaredLimit) const;
    // Where the segment first meets the working mesh; x starts at
    // NoClosestPoint on every axis and t at 0, and stay so on false.
    bool IntersectWithLine(const glm::dvec3& p0, const glm::dvec3& p1, glm::dvec3& x, double& t) const;
    // The enclosed volume of a closed working mesh, 0.01 for an open one, 0
    // without one.
    double GetVolume() const;
    // Which sides of the plane the tool mesh touches the element's working
    // mesh on (see OverlapInfo; callers include OverlapInfo.h). Empty
    // (sides 0, no element, no phrase) without a tool, a structure phrase or
    // a working mesh, and when the bounding boxes do not meet, which settles
    // it without a mesh test (skippedByBox, when given, tells). A structure whose phrase holds
    // "%LeftRightUpDownSideways" has sides: touched where the plane value is
    // <= 0 gives 1, >= 0 gives 2, both 3; any other structure touched gives 3.
    // Any thread: the meshes' own locks are taken one at a time.
    static OverlapInfo ClassifyOverlap(Element* element, const ComplexObject::Pointer& tool,
                                       const glm::dvec4& plane, bool* skippedByBox = nullptr);
    // How many ClassifyOverlap calls came past the phrase and mesh checks
    // since the process started: the areas of interest keep their answers,
    // and this tells whether a query classified again.
    static std::uint64_t GetOverlapClassificationCount();
    // The drawn mesh carried through m, on the image's grid (see
    // ComplexObject::Rasterize); null without a drawn mesh.
    vtkSmartPointer<vtkImageData> Rasterize(vtkImageData* image, const glm::dmat4& m) const;

    // Bracket a drawing pass: the mesh lock (recursive, so the pass may call
    // the getters), then the mesh arrays. Render thread, context current.
    static void LockMeshes();
    static void UnlockMeshes();

    // Gets or makes the window-sized framebuffer "ElementFBO" (two texture
    // pairs) and keeps it, so it follows the window size. Main thread (the
    // thread that first asks for it), with the render context current;
    // debug builds check both.
    static void CreateElementFBO();
    // Main thread only, as above.
    static std::shared_ptr<FrameBufferObject> GetElementFBO();

    // --- Process-wide lists ---

    // Elements shown since the last HideAll, in order, an element possibly
    // more than once.
    static std::vector<Element*> GetShownList();
    // Elements that carry a mesh, in order of first attach, without duplicates.
    static std::vector<Element*> GetMeshList();
    static std::vector<Element*> GetHighlightList();
    static String GetHighlightText();
    // The monotonic clock's milliseconds at the last Highlight,
    // HighlightMany or ClearHighlights.
    static double GetHighlightTime();
    // Sorted by address, without duplicates.
    static std::vector<Element*> GetSelectionList();

    // Sets the sides the change names. An element shown on a side it was set
    // for is appended to the shown list; emit raises the visibility-changed
    // signal. Null is ignored.
    static void SetVisible(Element* element, const VisibilityChange& change);
    // Hides both sides of every element of the shown list and empties it;
    // visibility changed when the list held anything.
    static void HideAll();

    // Records the highlight time; then, for an element: setText makes its
    // name the highlight text, and an element not yet highlighted joins the
    // highlight list, with the highlight-changed signal when emit is set
    // (raised while the list's lock is held).
    static void Highlight(Element* element, bool setText, bool emit);
    // Appends a numbered line per element ("1)\tname", lines joined by
    // "\n") to the highlight text, marks each highlighted, merges them into
    // the highlight list (sorted, without duplicates) and emits. Callers
    // clear first. An empty list changes nothing but the time.
    static void HighlightMany(const std::vector<Element*>& elements);
    // Records the time, empties the text, unmarks and empties the list;
    // emits when asked and the list held anything.
    static void ClearHighlights(bool emit);
    // Empties the text alone: the highlighted elements stay lit.
    static void ClearHighlightText();

    // Merges the elements into the selection; emits selection changed.
    static void AddToSelection(const std::vector<Element*>& elements);
    // Emits selection changed when the selection held anything.
    static void ClearSelection();

    // Raise the element hover, pressed and released signals.
    static void SignalHover(Element* element, MouseEventArgs& event);
    static void SignalPressed(Element* element, MouseEventArgs& event);
    static void SignalReleased(Element* element, MouseEventArgs& event);

    // --- Presets ---

    // With save: appends a "VisibilityList" child to parent with one
    // "Object" (UID, ShowLeft, ShowRight as "true"/"false") per element shown
    // on a side, in registry order. Without: reads the first "VisibilityList"
    // child (false when there is none); each "Object" shows its element
    // (made when missing) on the sides that are "true" or "1", with the
    // signal, leaving the others as they were; an "Object" without a UID
    // names the previous one's element.
    static bool SerializeVisibilityList(bool save, tinyxml2::XMLElement* parent);

    // Appends, in registry order, the state of every element shown on a side
    // or recoloured away from its table colour.
    static void CollectStatuses(std::vector<ElementStatus>& statuses);
    // Hides everything, then shows and colours each listed element the
    // registry knows (without signals), sorts the shown list and emits
    // visibility changed once.
    static void ApplyStatuses(const std::vector<ElementStatus>& statuses);

    // --- Drawing ---

    bool IsShown() const { return shownLeft || shownRight || highlighted; }

    // Fetches the five cross-section programs from the shader catalogue once
    // it exists, logging "Make Shaders" and "Shader Update Success"; every
    // later call does nothing. A program the catalogue lacks stays missing.
    // Main thread.
    static void MakeCrossSectionShaders();
    // Stores the drawing state (ElementDrawState.h) and the cross-section
    // plane that ComplexObject::CrossesPlane tests against; with a catalogue
    // program current, sets its uniforms (highlight and both sides on).
    static void SetDrawState(const ElementDrawState& state);
    // The uniforms of the current program from the drawing state: of the
    // catalogue program in use, or else of the code-built program
    // (CurrentProgramId), whose "MidlinePlane" is carried through the
    // centring translation; with no program in use, nothing. A linked volume
    // is bound on PeelDisplacementUnit.
    static void SetDrawUniforms(bool highlight, bool showLeft, bool showRight);
    // The default cross-section draw, into the view framebuffer's buffer 1:
    // the filled cut of a closed mesh (counted in the element framebuffer)
    // and the outline where the drawn mesh meets the plane, under the
    // element's occlusion query. A hidden element draws only as a red
    // outline when highlighted, or blue when the wireframe toggle takes it.
    // Main thread, inside a group pass (mesh lock held, depth test off,
    // blending on).
    static void DrawCrossSection(Element* element, const std::shared_ptr<FrameBufferObject>& view);
    // The default solid draw with the caller's program: shown, in its colour
    // (red when highlighted); hidden and highlighted, red on both sides.
    // Main thread, inside a group pass.
    static void DrawSolid(Element* element);

    // The element's own drawing into a framebuffer target (its cross
    // section) and its per-frame update (its solid), given by whatever owns
    // the element (a tool, a structure); without one, DrawCrossSection and
    // DrawSolid. Set from any thread; the call runs on the drawing thread with
    // no element lock of its own held, so a callback may change its element.
    using DrawCallback = std::function<void(Element& element, const std::shared_ptr<FrameBufferObject>& target)>;
    using UpdateCallback = std::function<void(Element& element)>;
    void SetDrawCallback(DrawCallback callback);
    void SetUpdateCallback(UpdateCallback callback);
    void CallDraw(const std::shared_ptr<FrameBufferObject>& target);
    void CallUpdate();

    // Each flag stands alone: a frame may see one side change before the other.
    std::atomic<bool> shownLeft{false};
    std::atomic<bool> shownRight{false};
    std::atomic<bool> highlighted{false};

private:
    // Copies one of the three meshes under the mesh lock.
    ComplexObject::Pointer CopyMesh(ComplexObject::Pointer Element::*which) const;

    std::int32_t uid;
    // Under the registry lock.
    std::int32_t parentUid = -1;
    String name;
    String searchTerm;
    std::vector<String> synonyms;
    bool searchable = true;
    std::int32_t tag = 0;

    alignas(4) Color color{255, 0, 255, 255};
    std::atomic<Color> outlineColor{Color(0, 0, 0, 255)};
    std::atomic<Color> tableColor{Color(255, 255, 255, 255)};

    // Under the mesh lock: a vtkBoundingBox's six bounds, empty until a mesh
    // is attached.
    std::array<double, 6> bounds;
    std::uint8_t kind = 0;
    ComplexObject::Pointer mesh;
    ComplexObject::Pointer drawnMesh;
    ComplexObject::Pointer workingMesh;

    // Made and read by the drawing on the render thread. queryIssued says
    // whether the last cross-section draw ran the query: a query keeps the
    // result of an earlier draw, which must not count for a skipped one.
    std::atomic<std::uint32_t> queryId{0};
    std::atomic<bool> queryIssued{false};
    std::atomic<std::uint32_t> samplesPassed{0};

    // Under the billboard lock.
    ElementBillboard billboard;

    // Guards the two callbacks, which are copied out before they are called.
    std::mutex callbackLock;
    std::shared_ptr<const DrawCallback> drawCallback;
    std::shared_ptr<const UpdateCallback> updateCallback;
};
