// The scan set's alignment document, written from and read into the scene:
// the body area's template and view transforms, the set's global transform
// and its first volume's local transform and thresholds; with it the
// lighting document, and on loading the presets document too.
#include <tinyxml2.h>

#include <vtkBoundingBox.h>

#include <glm/matrix.hpp>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "anatomy/scene/AlignmentDocument.h"
#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/ScanAlignment.h"
#include "anatomy/scene/SceneHooks.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/data/XmlFileReading.h"
#include "volume/data/XmlFileReplacement.h"
#include "volume/lighting/LightingSettings.h"
#include "volume/set/VolumeTexture.h"

namespace {

// Each getter copies under its owner's lock: the body area's transform
// lock, the set's transform lock, the volume's lock and the window's own.
AlignmentRecord Collect(const BodyArea& area, const VolumeTexture& volumes, BasicVolumeTexture& first) {
    AlignmentRecord r;
    const BodyArea::TemplateTransform templ = area.GetTemplateTransform();
    r.templateRotation = templ.rotation;
    r.templateTranslation = templ.translation;
    r.templateScale = templ.scale;
    const BodyArea::UniformTransform view = area.GetViewTransform();
    r.viewRotation = view.rotation;
    r.viewTranslation = view.translation;
    r.viewScale = view.scale;
    r.orientation = area.GetRotation2DMatrix();
    const VolumeTexture::GlobalTransform global = volumes.GetGlobalTransform();
    r.globalRotation = global.rotation;
    r.globalTranslation = global.translation;
    r.globalScale = global.scale;
    r.globalFixed = volumes.GetBaseMatrix();
    const LocalPlacement local = first.GetLocalPlacement();
    r.localRotation = local.rotation;
    r.localTranslation = local.translation;
    r.localScale = local.scale;
    r.localOrigin = first.GetOrigin();
    r.localFixed = first.GetFixedMatrix();
    r.windowMinimum = first.transferFunction.GetWindowMinimum();
    r.windowMaximum = first.transferFunction.GetWindowMaximum();
    r.lowerThreshold = first.lowerThreshold.load();
    r.upperThreshold = first.upperThreshold.load();
    return r;
}

// The parts read, in order. Each setter stores under its owner's lock; the
// transform setters emit their signals, which post a save that runs once
// this load has ended.
void Apply(const AlignmentRecord& r, AlignmentPart read, BodyArea& area, VolumeTexture& volumes,
           BasicVolumeTexture& first) {
    if (read >= AlignmentPart::Template)
        area.SetTemplateTransform(r.templateRotation, r.templateTranslation, r.templateScale);
    if (read >= AlignmentPart::View) area.SetViewTransform(r.viewRotation, r.viewTranslation, r.viewScale);
    if (read >= AlignmentPart::Global) volumes.SetGlobalTransform(r.globalRotation, r.globalTranslation, r.globalScale);
    if (read >= AlignmentPart::Local)
        first.SetLocalTransform(r.localRotation, r.localTranslation, r.localScale, r.localOrigin);
    if (read >= AlignmentPart::Thresholds) {
        // Minimum first: the window keeps its minimum not above its maximum.
        first.transferFunction.SetWindowMinimum(r.windowMinimum);
        first.transferFunction.SetWindowMaximum(r.windowMaximum);
        first.lowerThreshold = r.lowerThreshold;
        first.upperThreshold = r.upperThreshold;
        first.UpdateTransferFunction();
    }
}

}  // namespace

String DataSynk::DocumentPath(const char* kind) const {
    if (NoSaveFiles) return {};
    const std::shared_ptr<VolumeTexture> volumes = GetVolumeTexture();
    if (!volumes || !GetBodyArea() || !volumes->GetFirst().lock()) return {};
    const String key = volumes->GetHash();
    if (key.empty()) return {};
    return WorkingDirectory + "\\Alignments\\" + kind + key + ".xml";
}

String ScanDocumentPath(const String& hash) {
    if (NoSaveFiles || hash.empty()) return {};
    return WorkingDirectory + "\\Alignments\\Scan." + hash + ".xml";
}

glm::dmat4 WorldToSetScene(const DataSynk& synk) {
    const std::shared_ptr<BodyArea> area = synk.GetBodyArea();
    const std::shared_ptr<VolumeTexture> volumes = synk.GetVolumeTexture();
    if (!area || !volumes) return glm::dmat4(1.0);
    return volumes->GetBaseMatrix() * glm::inverse(volumes->ComposeAlignment()) *
           glm::inverse(area->GetCentringTranslation() * area->GetViewMatrix());
}

namespace {

// What an alignment save or load works on; empty parts when the scene lacks
// one or has no document path.
struct AlignedScene {
    std::shared_ptr<BodyArea> area;
    std::shared_ptr<VolumeTexture> volumes;
    BasicVolumeTexture::Pointer first;
    String path;

    explicit operator bool() const { return area && first && !path.empty(); }
};

AlignedScene FindAlignedScene(const DataSynk& synk) {
    AlignedScene scene{synk.GetBodyArea(), synk.GetVolumeTexture(), nullptr, synk.DocumentPath("Alignment.")};
    if (scene.volumes) scene.first = scene.volumes->GetFirst().lock();
    return scene;
}

}  // namespace

void DataSynk::SaveAlignmentInformation() {
    const BusyFlag::Claim claim(alignmentWork_, BusyFlag::Saving);
    if (!claim.Held()) return;
    const AlignedScene scene = FindAlignedScene(*this);
    if (!scene) return;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    WriteAlignmentDocument(document, Collect(*scene.area, *scene.volumes, *scene.first));
    // A load is followed by the save its transform signals post: an
    // unchanged alignment leaves the user's document untouched.
    SaveXmlIfChanged(document, scene.path);
    LightingSettings::SaveFile(DocumentPath("Lighting."));

    SaveKeptScanAlignments(*this);
}

namespace {

// The scans whose own documents the saves write.
struct KeptScans {
    std::mutex lock;
    std::vector<std::weak_ptr<BasicVolumeTexture>> scans;
};

KeptScans& Kept() {
    // Never destroyed: a save posted at exit may still read it.
    static auto* kept = new KeptScans();
    return *kept;
}

// The kept scans still alive; the expired ones are dropped.
std::vector<BasicVolumeTexture::Pointer> AliveKeptScans() {
    KeptScans& kept = Kept();
    std::lock_guard hold(kept.lock);
    std::vector<BasicVolumeTexture::Pointer> alive;
    std::erase_if(kept.scans, [&alive](const std::weak_ptr<BasicVolumeTexture>& one) {
        BasicVolumeTexture::Pointer scan = one.lock();
        if (!scan) return true;
        alive.push_back(std::move(scan));
        return false;
    });
    return alive;
}

}  // namespace

void SaveKeptScanAlignments(const DataSynk& synk) {
    const std::shared_ptr<VolumeTexture> volumes = synk.GetVolumeTexture();
    if (!volumes || !synk.GetBodyArea()) return;
    const VolumeTexture::VolumeList members = volumes->GetVolumes();
    const glm::dmat4 sceneToWorld = glm::inverse(WorldToSetScene(synk));
    for (const BasicVolumeTexture::Pointer& scan : AliveKeptScans()) {
        if (std::find(members.begin(), members.end(), scan) == members.end()) continue;
        const String path = ScanDocumentPath(scan->GetKeptHash());
        if (path.empty()) continue;
        const LocalPlacement local = scan->GetLocalPlacement();
        double centre[3];
        scan->ComputeBounds().GetCenter(centre);
        const ScanAlignment own{local.translation, local.rotation, local.scale,
                                sceneToWorld * glm::dvec4(centre[0], centre[1], centre[2], 1.0)};
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        WriteScanAlignmentDocument(document, own);
        SaveXmlIfChanged(document, path);
    }
}

void KeepScanAlignment(const BasicVolumeTexture::Pointer& scan) {
    if (!scan) return;
    KeptScans& kept = Kept();
    std::lock_guard hold(kept.lock);
    for (const std::weak_ptr<BasicVolumeTexture>& one : kept.scans)
        if (one.lock() == scan) return;
    kept.scans.push_back(scan);
}

std::optional<ScanAlignment> ReadScanAlignment(BasicVolumeTexture& scan) {
    // The documents are replaced whole, by a rename: a read never meets
    // half of one.
    const String path = ScanDocumentPath(scan.GetKeptHash());
    if (path.empty()) return std::nullopt;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!LoadXmlFile(document, path, "Scan alignment document")) return std::nullopt;
    ScanAlignment alignment;
    if (!ReadScanAlignmentDocument(document, alignment)) return std::nullopt;
    return alignment;
}

void DataSynk::LoadAlignmentInformation() {
    const BusyFlag::Claim claim(alignmentWork_, BusyFlag::Loading);
    if (!claim.Held()) return;
    const AlignedScene scene = FindAlignedScene(*this);
    if (!scene) return;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (LoadXmlFile(document, scene.path, "Alignment document")) {
        AlignmentRecord record;
        const AlignmentPart read = ReadAlignmentDocument(document, record);
        Apply(record, read, *scene.area, *scene.volumes, *scene.first);
        if (read != AlignmentPart::Thresholds)
            Log("Alignment document read only in part: " + scene.path + " (no \"" +
                MissingAlignmentElement(read) + "\" element; the rest keeps its values)");
    }
    // The set's lighting and presets are documents of their own: a damaged
    // alignment does not cost the user them.
    LightingSettings::LoadFile(DocumentPath("Lighting."));
    LoadPresets(DocumentPath("Presets."));
}

bool ApplySetPlacement(DataSynk& synk) {
    const AlignedScene scene = FindAlignedScene(synk);
    if (!scene) return false;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.LoadFile(ToNativePath(scene.path).c_str()) != tinyxml2::XML_SUCCESS) return false;
    AlignmentRecord record;
    const AlignmentPart read = ReadAlignmentDocument(document, record);
    Apply(record, std::min(read, AlignmentPart::Global), *scene.area, *scene.volumes, *scene.first);
    return read >= AlignmentPart::Template;
}
