/*
 * Keeps the structure elements, the names they are searched by, and the loading and unloading of
 * their meshes. The first Get constructs the manager, which reads the element records and search
 * names. LoadBodyAreaElements then reads a mesh archive on the calling thread while pool jobs
 * decode the meshes and attach them to the elements; UnloadElements detaches them again. Where the
 * registry lock and the search-name lock are both needed, the registry lock comes first.
 */
#include "anatomy/reference/ElementManager.h"

#include <Poco/BinaryReader.h>
#include <Poco/Exception.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "anatomy/reference/ElementLoaderPool.h"
#include "anatomy/reference/MeshArchiveRecords.h"
#include "anatomy/reference/ReferenceDataFile.h"
#include "anatomy/reference/ReferenceKeyMaterial.h"
#include "anatomy/reference/ReferenceRecords.h"
#include "foundation/codec/EncryptedFile.h"
#include "foundation/codec/EncryptedRecords.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "gl/meshes/ComplexObject.h"
#include "gui/widgets/ProgressIndicator.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"
#include "volume/elements/ElementSignals.h"
#include "volume/elements/ElementTable.h"

namespace {

// One record's job on a pool thread.
void LoadMesh(std::uint32_t uid, const String& bytes, ElementGroup* group, ProgressIndicator& progress) {
    // Decoding happens here on the pool thread, which leaves the reading thread free to fetch the
    // next record.
    const auto mesh = std::make_shared<ComplexObject>(bytes);
    if (mesh->GetPointCount() == 0) {
        Log("Object " + std::to_string(uid) + " Missing Structure");
        return;
    }
    Element* element = Element::Find(static_cast<std::int32_t>(uid));
    if (!element) return;
    // A record counts three steps: one when it is posted and two here, around the attaching. One
    // dropped above, for lack of points or of an element, adds just its posting step.
    progress.Increment();
    // The mesh is attached first, so the element already has it when it joins the group.
    Element::AttachObject(element, mesh, Element::KindReference);
    ElementGroup::AddElement(group, element, false);
    progress.Increment();
}

// Reads the records and posts one job each; false when the archive does not
// hold the records it announces.
bool PostMeshJobs(Poco::BinaryReader& reader, ElementLoaderPool& pool, ElementGroup* group,
                  ProgressIndicator& progress) {
    std::uint32_t count = 0;
    if (!ReadMeshArchiveCount(reader, count)) return false;
    // Widened before multiplying, since three times a large count does not fit 32 bits. A count of
    // 1,000,000,000 gives 3,000,000,000, which the next line caps at 2,147,483,647.
    const std::int64_t total = std::int64_t(count) * 3;
    progress.SetTotal(static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max())));
    progress.Reset();
    for (std::uint32_t i = 0; i < count; ++i) {
        MeshArchiveRecord record;
        // Jobs posted for earlier records still run after this return; the caller waits for them.
        if (!ReadMeshArchiveRecord(reader, record)) return false;
        // The job takes the uid and the bytes with it because record ends with this pass of the
        // loop.
        pool.Post("ElementManager::LoadBodyAreaElements",
                  [uid = record.uid, bytes = std::move(record.bytes), group, &progress] {
                      LoadMesh(uid, bytes, group, progress);
                  });
        progress.Increment();
    }
    return true;
}

}  // namespace

String ElementsPath() { return ReferenceDataPath("Elements.ykd"); }

// Number 12 gives the file name "Y12.zip.tiny".
String BodyAreaElementsPath(std::int32_t number) {
    String name("Y");
    name += std::to_string(number);
    name += ".zip.tiny";
    return ReferenceDataPath(name);
}

ElementManager::ElementManager() { LoadElements(); }

ElementManager& ElementManager::Get() {
    // Nothing called from the constructor may call Get, because re-entering the initialisation of
    // a local static is undefined.
    static ElementManager manager;
    return manager;
}

void ElementManager::Initialize() {
    Get();
    static std::once_flag connected;
    // Connecting twice would run the handlers twice for each change. A highlight, visibility or
    // selection change is passed on as ElementStateChanged, which in turn clears the groups'
    // cached maps.
    std::call_once(connected, [] {
        ElementHighlightChanged().connect([] { ElementStateChanged()(); });
        ElementVisibilityChanged().connect([] { ElementStateChanged()(); });
        ElementSelectionChanged().connect([] { ElementStateChanged()(); });
        ElementStateChanged().connect(&ElementManager::ClearGroupMaps);
    });
}

void ElementManager::LoadElements(const String& path) {
    SearchNames names;
    {
        // Both locks are held through reading and publishing, in the order registry, then names.
        // The publish step relies on this, as it enters records with EnterLocked and assigns
        // searchNames directly.
        auto registryGuard = elementtable::LockRegistry();
        std::lock_guard searchGuard(searchNameLock);
        std::vector<std::pair<std::int32_t, std::unique_ptr<Element>>> records;
        SearchNames readNames;
        const auto read = [&](Poco::BinaryReader& reader) {
            ReadSection(reader, [&] {
                std::int32_t key = 0;
                ReadInt32(reader, key);
                std::unique_ptr<Element> record = Element::Read(reader);
                // A record that is null or was cut short is left out, and the section goes on to
                // its next entry.
                if (record && !reader.fail()) records.emplace_back(key, std::move(record));
            });
            ReadSection(reader, [&] {
                std::int32_t uid = 0;
                String name;
                ReadInt32(reader, uid);
                ReadReferenceText(reader, name);
                if (!reader.fail()) readNames.emplace(uid, std::move(name));
            });
        };
        const auto publish = [&] {
            std::set<std::int32_t> seen;
            for (auto& [key, record] : records) {
                // Only the first record of a key is entered: keys 5, 8, 5 enter two elements, and
                // the third record is freed with the list.
                if (seen.insert(key).second) elementtable::EnterLocked(key, std::move(record));
            }
            // The names are replaced as a whole, whereas searchIndex below is only added to.
            searchNames = std::move(readNames);
        };
        LoadReferenceFile(path, {ElementsPassPhrase(), ElementsSalt()}, read, publish);
        // The copy lets the lookups below run without the search-name lock. If nothing was
        // published, it holds the names from before.
        names = searchNames;
    }
    // Element::Find takes the registry lock, which must not be taken inside
    // the search-name lock: the elements are found first.
    std::vector<std::pair<String, Element*>> found;
    for (const auto& [uid, name] : names) {
        // A name whose uid has no element is passed over and does not reach the index.
        if (Element* element = Element::Find(uid)) found.emplace_back(name, element);
    }
    std::lock_guard searchGuard(searchNameLock);
    // A table read again (or a name two tables share for one structure)
    // adds no second entry: the search lists each structure once a name.
    for (auto& [name, element] : found) {
        // The check is on the pair, not the name alone, so two elements with the same name both
        // get an entry.
        const auto [first, last] = searchIndex.equal_range(name);
        const bool known = std::any_of(first, last, [element = element](const auto& entry) { return entry.second == element; });
        if (!known) searchIndex.emplace(std::move(name), element);
    }
}

bool ElementManager::LoadBodyAreaElements(ElementGroup* group, ProgressIndicator& progress, const String& path) {
    // Makes sure the element records have been loaded, since the jobs look their elements up by
    // uid.
    Get();
    if (!ReferenceFileHasData(path)) return false;
    // Declared outside the try block so that, after an exception, the jobs already posted are
    // still waited for below.
    ElementLoaderPool pool;
    bool whole = false;
    try {
        EncryptedFileReader file(path, ReferenceDataCipherName(), ElementsPassPhrase(), ElementsSalt());
        whole = PostMeshJobs(file.GetReader(), pool, group, progress);
        // Close stands first so that it is called even when whole is already false.
        whole = file.Close() && whole;
    } catch (const Poco::Exception& error) {
        // Poco's exceptions derive from std::exception, so this handler has to come before the
        // general one to be reached.
        Log("Unable to read " + path + ": " + error.displayText());
    } catch (const std::exception& error) {
        Log("Unable to read " + path + ": " + error.what());
    }
    // Every job refers to the group and the progress: all end here.
    pool.Join();
    // Runs after a partial load too, because some jobs may have attached their meshes by then.
    elementtable::RebuildMeshList();
    return whole;
}

void ElementManager::UnloadElements(ProgressIndicator& progress) {
    // Hiding and clearing highlights come before the jobs start to detach the meshes.
    Element::HideAll();
    Element::ClearHighlights(true);
    const std::vector<Element*> elements = elementtable::Elements();
    progress.SetTotal(static_cast<std::int32_t>(elements.size()));
    progress.Reset();
    ElementLoaderPool pool;
    for (Element* element : elements) {
        pool.Post("ElementManager::UnloadElements", [element, &progress] {
            // Only the mesh is detached; the element stays registered, so a later load can find it
            // by uid again.
            Element::DetachObject(element);
            progress.Increment();
        });
    }
    pool.Join();
    // The list is cleared after Join, when no job is still detaching.
    elementtable::ClearMeshList();
}

void ElementManager::RegisterGroup(const String& name, ElementGroup* group) {
    Get();
    elementgroups::Register(name, group);
}

void ElementManager::UnregisterGroup(const String& name) {
    Get();
    elementgroups::Unregister(name);
}

elementgroups::GroupMap ElementManager::GetGroups() {
    Get();
    return elementgroups::Copy();
}

// Connected to ElementStateChanged by Initialize, so a change of highlight, visibility or
// selection ends here.
void ElementManager::ClearGroupMaps() {
    // Under the group-map lock, so that no listed group is destroyed while
    // its cache is cleared.
    elementgroups::ForEach([](ElementGroup& group) { group.ClearSecondMap(); });
}

// Returns a copy made under the lock, so the caller can walk it while another load replaces the
// names.
ElementManager::SearchNames ElementManager::GetSearchNames() const {
    std::lock_guard guard(searchNameLock);
    return searchNames;
}

ElementManager::SearchIndex ElementManager::GetSearchIndex() const {
    std::lock_guard guard(searchNameLock);
    return searchIndex;
}

// Gives the size without the cost of copying the index, as GetSearchIndex would.
std::size_t ElementManager::GetSearchIndexSize() const {
    std::lock_guard guard(searchNameLock);
    return searchIndex.size();
}
