// The overlap query of a group: every member tested against a tool mesh on
// a pool of its own, with the report companions of each structure touched.
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <vtkObjectFactory.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "foundation/logging/Log.h"
#include "gl/meshes/ComplexObject.h"
#include "gui/widgets/ProgressIndicator.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"
#include "volume/elements/ElementGroupMembers.h"

namespace {

const char* const JobName = "ElementGroup::ComputeOverlaps";

// A touched structure's answer, then a copy for each of its report
// companions (their companions are not followed). A companion the registry
// lacks is logged and left out.
void AppendWithCompanions(const OverlapInfo& info, std::vector<OverlapInfo>& out) {
    out.push_back(info);
    for (const std::int32_t uid : GetReportCompanions(info.element->GetUid())) {
        Element* companion = Element::Find(uid);
        if (!companion) {
            Log("Why can't we find this (" + String(uid) + ")?!");
            continue;
        }
        out.push_back({info.sides, companion, FindStructurePhrase(uid)});
    }
}

}  // namespace

std::size_t ElementGroup::OverlapThreadCount(unsigned processors) {
    return processors == 0 ? 1 : 2 * std::size_t(processors) - 1;
}

ElementGroup::OverlapRun ElementGroup::ComputeOverlaps(ElementGroup* group, ProgressIndicator& progress,
                                                       const std::shared_ptr<ComplexObject>& tool,
                                                       const glm::dvec4& plane, std::vector<OverlapInfo>& out) {
    out.clear();
    OverlapRun run;
    if (!group || !tool) return run;

    const std::vector<Element*> members = elementgroups::MemberListLastFirst(group->GetElements());
    progress.SetTotal(std::int32_t(group->GetElementCount()));
    // Built once here: otherwise the first jobs would each wait on the
    // tool's lock while one of them builds it.
    if (!tool->HasEdgeList()) tool->BuildEdgeList();

    // VTK makes its list of object factories at the first object made, with
    // no lock; jobs making their first VTK objects at once would each make
    // one.
    vtkObjectFactory::GetRegisteredFactories();
    run.threads = OverlapThreadCount(std::thread::hardware_concurrency());
    run.jobs = members.size();
    std::mutex resultsLock;
    std::atomic<std::size_t> skippedByBox{0};
    {
        boost::asio::thread_pool pool(run.threads);
        for (Element* member : members) {
            boost::asio::post(pool, [&, member] {
                try {
                    bool skipped = false;
                    const OverlapInfo info = Element::ClassifyOverlap(member, tool, plane, &skipped);
                    if (skipped) ++skippedByBox;
                    if (info.sides != 0) {
                        std::lock_guard hold(resultsLock);
                        AppendWithCompanions(info, out);
                    }
                } catch (const std::exception& error) {
                    Log(String("Crashed: ") + JobName + " " + error.what());
                } catch (...) {
                    Log(String("Crashed: ") + JobName);
                }
                progress.Increment();
            });
        }
        pool.join();
    }
    run.skippedByBox = skippedByBox.load();
    return run;
}
