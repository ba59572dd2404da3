#pragma once
// A surface mesh: VTK poly data made of polygons only, with its bounding
// box, the search structures of the geometric queries, its closedness,
// surface area and volume, and the vertex array that draws it. Meshes are
// built on worker threads and queried while the main thread draws, so each
// object guards itself with a recursive lock (locked operations call one
// another). Always made with make_shared and held by shared pointers.
//
// VTK stays out of this header: callers that pass or take VTK types include
// the VTK headers they use (vtkBoundingBox.h, vtkSmartPointer.h, ...).
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/text/Color.h"
#include "foundation/text/String.h"
#include "gl/meshes/MeshGLNames.h"
#include "gl/meshes/SimpleObject.h"

class vtkBoundingBox;
class vtkImageData;
class vtkPolyData;
class vtkTransform;
template <class T>
class vtkSmartPointer;

class ComplexObject : public SimpleObject {
public:
    using Pointer = std::shared_ptr<ComplexObject>;

    // A VTK legacy poly-data file held in the text; closedness is tested.
    explicit ComplexObject(const String& text);
    // Told the fraction, 0 to 1, of an isosurface's pipeline that is done;
    // false stops the pipeline, which then leaves the object empty. Called on
    // the building thread.
    using IsosurfaceProgress = std::function<bool(double fraction)>;
    // The isosurface of the image at isoValue, closed at the image border by
    // a padding of zeros. transform may be null. With largestOnly, the one
    // connected piece that encloses the most volume: the outer surface of a
    // body, where the piece with the most cells may be the speckle of its
    // lungs.
    ComplexObject(vtkImageData* image, double isoValue, vtkTransform* transform, bool largestOnly,
                  const IsosurfaceProgress& progress = {});
    // A hollow shell: the isosurface at isoValue and an inner surface about
    // kernelSize voxels further in.
    ComplexObject(vtkImageData* image, double isoValue, glm::ivec3 kernelSize, vtkTransform* transform,
                  bool largestOnly, const IsosurfaceProgress& progress = {});
    // The poly data, if any, through SetMesh.
    explicit ComplexObject(vtkPolyData* polyData = nullptr, bool closedKnown = false);
    ~ComplexObject() override;

    static Pointer Create(const String& text);
    // Null for an empty path or when the reader throws; an object with an
    // empty mesh when the file cannot be read or is refused. The file's bytes
    // are checked before the reader sees them (see MeshFileChecks.h), and a
    // refusal is logged with the path and the reason.
    static Pointer LoadSTL(const String& path);
    static Pointer LoadOBJ(const String& path);
    // A copy carried through m (column-major); null without points and polygons.
    Pointer Transformed(const glm::dmat4& m) const;

    // Procedural shapes, built as triangle strips. Each is reported closed,
    // the open tube and the hemisphere too.
    // The cap of the sphere of the radius about the centre on the side of towards.
    static Pointer MakeHemisphere(const glm::dvec3& centre, const glm::dvec3& towards, double radius);
    // A flat disc about the centre, perpendicular to centre - facing.
    static Pointer MakeDisc(const glm::dvec3& centre, const glm::dvec3& facing, double radius);
    // Needs 1 <= slices <= 360 and 1 <= stacks <= 180; others give an empty mesh.
    static Pointer MakeSphere(const glm::dvec3& centre, float radius, unsigned slices, unsigned stacks);
    // An open tube, no end caps.
    static Pointer MakeCylinder(const glm::dvec3& start, const glm::dvec3& end, double radius);
    static Pointer MakeCapsule(const glm::dvec3& a, const glm::dvec3& b, double radius);
    // Three tubes of the radius through the centre along the axes, each
    // twice halfLength long.
    static Pointer MakeCrosshair(const glm::dvec3& centre, float halfLength, float radius);

    // Takes a deep copy of the poly data's polygons (triangulating, adding
    // normals and merging points when it has none), then rebuilds the
    // bounds, search structures and measures. closedKnown keeps the current
    // closedness; otherwise the surface is tested for boundary edges. Poly
    // data whose cells name points it does not have is refused with a log
    // line and leaves the object as it was; attribute arrays of the wrong
    // length are dropped (see MeshGeometryCheck.h).
    void SetMesh(vtkPolyData* polyData, bool closedKnown);
    // Drops the mesh, the search structures and the GL objects; bounds,
    // closedness and measures stay.
    void Clear();

    bool HasMesh() const;
    bool HasEdgeList() const;
    bool HasGeometry() const;

    // Geometric queries, in the mesh's own coordinates. Each takes the
    // object's lock while it reads the mesh or its search structures;
    // Intersects and ClassifyOverlap take one object's lock at a time, never
    // two, so two threads comparing A with B and B with A cannot deadlock.

    // The unique edges of the polygons as lines over the mesh's own point
    // ids, in order of first occurrence.
    void BuildEdgeList();
    // The edge list's point-id pairs; empty until built.
    std::vector<std::array<std::int64_t, 2>> GetEdgeIds() const;
    // The closest surface point and its squared distance. A point inside a
    // closed object is its own closest point, at distance 0. Without a
    // search structure, or when none is found, every coordinate is
    // NoClosestPoint and squaredDistance is left as it was.
    static constexpr double NoClosestPoint = 3.4028234663852886e38;
    glm::dvec3 FindClosestPoint(const glm::dvec3& p, double& squaredDistance) const;
    // Whether p lies inside the closed surface, by the parity of the
    // surface's crossings along a ray from it. False for an open object, for
    // a point outside the bounds and for a point on the surface (nearer to
    // it than a billionth of the bounds' diagonal plus their largest
    // coordinate).
    bool IsInside(const glm::dvec3& p) const;
    // Closed objects: inside. Open ones: nearer than the squared limit.
    bool IsWithinDistance(const glm::dvec3& p, double squaredLimit) const;
    // Where the segment p0-p1 first meets the surface: x and its parameter t
    // along the segment (0 at p0, 1 at p1).
    bool IntersectWithLine(const glm::dvec3& p0, const glm::dvec3& p1, glm::dvec3& x, double& t) const;
    // Whether the two surfaces cross, or one holds a part of the other.
    // Builds the other object's edge list when it has none.
    bool Intersects(const Pointer& other);
    // On which sides of the plane (a, b, c, d: signed value a*x + b*y + c*z + d)
    // the two objects meet; a meeting point on the plane counts as negative.
    struct OverlapSides {
        bool negativeSide = false;
        bool positiveSide = false;
    };
    OverlapSides ClassifyOverlap(const Pointer& other, const glm::dvec4& plane);
    // Whether the bounding box, carried through the cross-section plane's
    // alignment, straddles that plane (GetCrossSectionPlane).
    bool CrossesPlane() const;

    // Points are single-precision x, y, z, contiguous: callers copy them
    // into buffers of their own with these three.
    std::int64_t GetPointCount() const;
    std::size_t GetPointBytes() const;
    const float* GetPointData() const;

    vtkPolyData* GetMesh() const;
    vtkBoundingBox GetBounds() const;
    bool IsClosed() const;
    double GetSurfaceArea() const;
    // The enclosed volume, 0.01 when the surface was open when measured.
    double GetVolume() const;

    // ASCII STL; false for an empty path, without mesh or when writing fails.
    bool SaveSTL(const String& path) const;
    // An image on the grid of the given one that keeps its values inside the
    // mesh carried through m and is 0 elsewhere; null for an open surface.
    vtkSmartPointer<vtkImageData> Rasterize(vtkImageData* image, const glm::dmat4& m) const;

    // Drawing, on a thread with a current context, between
    // GL::BeginMeshArrays and GL::EndMeshArrays.
    void UploadBuffers();
    void DrawElements() const;
    void DrawSolid(const Color& color);

    std::uint32_t GetVertexArray() const { return vao; }
    std::int32_t GetIndexCount() const { return indexCount; }
    // The index list of the last upload: each polygon's triangles, then
    // 0xFFFFFFFF. The index buffer drawn holds the same triangles without
    // the restart indices.
    std::vector<std::uint32_t> GetIndices() const;

private:
    struct VtkState;
    using EdgeSegment = std::array<glm::dvec3, 2>;
    using MeshFileCheck = std::string (*)(std::string_view bytes);

    // Copies taken under this object's lock, for queries that then test them
    // against another object.
    std::vector<glm::dvec3> CopyMeshPoints() const;
    // Builds the edge list when missing; false when there is none.
    bool CopyEdgeSegments(std::vector<EdgeSegment>& segments);
    // The inside test by the BSP tree's crossings towards the two far points,
    // for the rare point the ray grids cannot decide.
    bool IsInsideByTreeSearch(const glm::dvec3& p, double tolerance) const;

    template <class Reader>
    static Pointer ReadMeshFile(const String& path, MeshFileCheck check);
    // SetMesh for input from `source`, which a refusal's log line names.
    void SetMeshFrom(vtkPolyData* polyData, bool closedKnown, const String& source);
    void BuildIsosurface(vtkImageData* image, double isoValue, const glm::ivec3* kernelSize,
                         vtkTransform* transform, bool largestOnly, const IsosurfaceProgress& progress);
    void ComputeMeasures();
    bool TestClosed() const;
    MeshGLNames TakeGLNames();

    // Read by the draw calls without the lock.
    std::atomic<std::uint32_t> vao{0};
    std::uint32_t positionBuffer = 0;
    std::uint32_t normalBuffer = 0;
    std::uint32_t indexBuffer = 0;
    std::thread::id glOwner{};
    std::vector<std::uint32_t> indices;
    std::atomic<std::int32_t> indexCount{0};
    // The index buffer's length: the list's triangles alone.
    std::atomic<std::int32_t> drawnIndexCount{0};
    std::unique_ptr<VtkState> vtk;
    bool closed = true;
    double surfaceArea = 0.0;
    double volume = 0.0;
    mutable std::recursive_mutex lock;
};
