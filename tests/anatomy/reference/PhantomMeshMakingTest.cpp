// Every mesh of the tiny phantom's body-area archives made as the loader
// makes it: its closedness is the one vtkFeatureEdges finds (and the
// phantom's own account), and its search structures, built at their first
// query, answer as ones built over the same mesh at once.
#include <gtest/gtest.h>

#include <vtkModifiedBSPTree.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkStaticCellLocator.h>

#include <glm/vec3.hpp>

#include <map>
#include <random>
#include <string>
#include <utility>

#include "anatomy/reference/MeshArchiveRecords.h"
#include "anatomy/support/MeshArchiveFiles.h"
#include "anatomy/support/PhantomManifest.h"
#include "gl/meshes/BoundaryEdges.h"
#include "gl/meshes/ComplexObject.h"

namespace {

using glm::dvec3;

// The manifest's closedness of each record, by area and record index.
std::map<std::pair<int, int>, bool> ManifestClosedness() {
    // Keyed by area and zero-based record index, the pair the test below has at hand while it
    // walks an archive.
    std::map<std::pair<int, int>, bool> closed;
    for (const auto& [key, s] : phantom::Manifest().get_child("structures"))
        closed[{s.get<int>("area"), s.get<int>("record")}] = s.get<bool>("closed");
    return closed;
}

TEST(PhantomMeshMaking, MeshesMadeAsTheLoaderMakesThemKeepTheirClosednessAndSearches) {
    const std::map<std::pair<int, int>, bool> manifest = ManifestClosedness();
    // These counters are checked at the end, so that the test cannot pass by skipping meshes or by
    // casting lines that all miss.
    int meshes = 0, open = 0, hits = 0;
    for (const int area : {1, 2}) {
        const std::vector<MeshArchiveRecord> records = testsupport::ReadMeshArchive(
            String(phantom::Dir + "/Viewer/Data/Y" + std::to_string(area) + ".zip.tiny"));
        ASSERT_FALSE(records.empty()) << area;
        for (std::size_t index = 0; index < records.size(); ++index) {
            const auto object = ComplexObject::Create(String(records[index].bytes));
            // Records without points have no surface to search and are left out before their mesh
            // is touched.
            if (object->GetPointCount() == 0) continue;
            ++meshes;
            vtkPolyData* mesh = object->GetMesh();
            const bool closed = !HasBoundaryEdgesByFilter(mesh);
            EXPECT_EQ(object->IsClosed(), closed) << area << " " << index;
            const auto account = manifest.find({area, int(index)});
            ASSERT_NE(account, manifest.end()) << area << " " << index;
            EXPECT_EQ(object->IsClosed(), account->second) << area << " " << index;
            open += !closed;

            auto tree = vtkSmartPointer<vtkModifiedBSPTree>::New();
            tree->SetDataSet(mesh);
            tree->AutomaticOff();
            // With lazy evaluation on, BuildLocator would put the work off until the first query;
            // this tree has to be complete beforehand to stand against the object's own, built on
            // demand.
            tree->LazyEvaluationOff();
            tree->BuildLocator();
            auto locator = vtkSmartPointer<vtkStaticCellLocator>::New();
            locator->SetDataSet(mesh);
            locator->BuildLocator();
            double b[6];
            mesh->GetBounds(b);
            // VTK gives bounds as pairs, x from b[0] to b[1] and so on, so the lower corner takes
            // the even entries.
            const dvec3 lo(b[0], b[2], b[4]), size = dvec3(b[1], b[3], b[5]) - lo;
            // The seed depends on the mesh alone, 2003 for record 3 of area 2, so a failure
            // repeats on the next run.
            std::mt19937 random(unsigned(area * 1000 + index));
            // Points fall in a box twice the mesh's size on each axis: from 10 to 30 the range
            // becomes 0 to 40. Lines through it can hit or miss, and points can lie inside or
            // outside.
            std::uniform_real_distribution<double> unit(-0.5, 1.5);
            const auto around = [&] { return lo + size * dvec3(unit(random), unit(random), unit(random)); };
            for (int i = 0; i < 20; ++i) {
                const dvec3 a = around(), c = around();
                double p0[3] = {a.x, a.y, a.z}, p1[3] = {c.x, c.y, c.z}, x[3], pcoords[3], t = 0.0;
                int subId = 0;
                const bool expected = tree->IntersectWithLine(p0, p1, 0.001, t, x, pcoords, subId) != 0;
                dvec3 hit;
                double along = -1.0;
                // Fatal, since position and distance have a meaning only if both sides agree on
                // the hit. They are then compared exactly, without a tolerance.
                ASSERT_EQ(object->IntersectWithLine(a, c, hit, along), expected) << area << " " << index;
                if (expected) {
                    ++hits;
                    EXPECT_EQ(along, t);
                    EXPECT_EQ(hit, dvec3(x[0], x[1], x[2]));
                }
                // Points inside a closed mesh are left out of the closest-point comparison; open
                // meshes are compared at all points.
                if (object->IsClosed() && object->IsInside(a)) continue;
                double closest[3], squared = 0.0, found = -1.0;
                vtkIdType cell = -1;
                locator->FindClosestPoint(p0, closest, cell, subId, squared);
                EXPECT_EQ(object->FindClosestPoint(a, found), dvec3(closest[0], closest[1], closest[2]));
                // The distance handed back is the squared one, as the locator gives it.
                EXPECT_EQ(found, squared);
            }
        }
    }
    EXPECT_GT(meshes, 2);
    EXPECT_GT(open, 0);
    // Fewer open meshes than meshes in all means that at least one closed mesh was checked as
    // well.
    EXPECT_LT(open, meshes);
    EXPECT_GT(hits, 0);
}

}  // namespace
