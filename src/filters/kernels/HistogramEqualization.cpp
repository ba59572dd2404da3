#include "filters/kernels/HistogramEqualization.h"

#include <map>
#include <memory>

#include "filters/kernels/KernelRun.h"
#include "filters/registry/FilterTask.h"
#include "gl/compute/GLSLHistogram.h"
#include "gl/drawing/Histogram.h"
#include "gl/textures/TextureManager.h"

namespace {

// The binning of the counting kernel that built the histogram; an index
// outside the table reads 0.
String EqualizationSource(const char* qualifier) {
    return String("#version 430\n") + KernelLocalSizeLayout +
           "layout (rgba32f, binding = 0) readonly uniform image1D HistogramTexture;"
           "layout (" + qualifier + ", binding = 1) readonly uniform image3D SourceTexture;"
           "layout (r32f, binding = 2) writeonly uniform image3D OutputTexture;"
           "uniform int HistogramSize;" + KernelVoxelSource +
           "void main() {"
           " ivec3 p = InvocationVoxel();"
           " float v = imageLoad(SourceTexture, p).r;"
           " int index = int(v * float(HistogramSize - 1));"
           " float mapped = index >= 0 && index < HistogramSize ? imageLoad(HistogramTexture, index).r : 0.0;"
           " imageStore(OutputTexture, p, vec4(mapped));"
           "}";
}

// The equaliser's own histogram, apart from the volume histogram's and the
// histogram filter's: the programs' bin uniform is per instance.
GLSLHistogram& EqualizationHistogram() {
    static GLSLHistogram histogram;
    return histogram;
}

// The equaliser's handles on its table textures, one per table name: the
// manager deletes a texture with its last handle, and the table is to stay
// for the next equalisation of a volume of that name. Main thread.
std::map<String, std::unique_ptr<TextureHandle>>& TableHandles() {
    static std::map<String, std::unique_ptr<TextureHandle>> handles;
    return handles;
}

// The named table texture holding these entries: the kept one when its
// width fits (or it has no storage yet), else made anew, since texture
// storage cannot change size. Null when the upload fails.
TextureHandle* UploadTable(const String& name, const std::vector<float>& table) {
    TextureManager& manager = TextureManager::Instance();
    const int entries = int(table.size() / 4);
    std::unique_ptr<TextureHandle>& handle = TableHandles()[name];
    if (handle && (handle->GetId() == 0 || (handle->GetWidth() != 0 && handle->GetWidth() != entries))) {
        manager.Release(handle);
    }
    if (!handle) {
        static_cast<void>(manager.Allocate(name, 1));
        handle = manager.Get(name);
    }
    if (handle->GetId() == 0 || handle->Upload1D(table.data(), entries) != TextureResult::Done) {
        manager.Release(handle);
        return nullptr;
    }
    return handle.get();
}

}  // namespace

KernelVariants& MakeEqualizationProgram() {
    static KernelVariants variants("Histogram::Equalization", GL_R32F, EqualizationSource);
    return variants;
}

std::vector<float> EqualizationTable(const std::vector<float>& histogram) {
    return HistogramToList(NormalizeCumulativeHistogram4(CumulativeHistogram4(HistogramFromList(histogram))));
}

String EqualizationTableName(const String& volumeName) { return volumeName + " 1D Histogram"; }

bool ComputeHistogramEqualization(KernelVariants& program, const BasicVolumeTexture::Pointer& input,
                                  const BasicVolumeTexture::Pointer& output) {
    if (!input || !output || input->dimensions != output->dimensions) return false;
    // The histogram needs the whole volume before any voxel can be looked
    // up: it and the table are one main-thread step; the lookup then goes
    // in slabs like any kernel (RunKernel).
    GLenum format = 0;
    const glComputeShader* lookup = nullptr;
    GLuint table = 0;
    int entries = 0;
    OnFilterMainThread([&] {
        format = DataFormatOf(input->GetTextureId());
        lookup = program.For(format, 1);
        if (!lookup) return;
        // The volume keeps its refreshed histogram, but that one is raised to
        // a small power for display and its cumulative would be no
        // distribution: the table comes from the plain counts over the same
        // bins.
        input->UpdateHistogram();
        std::vector<float> histogram;
        const int bins = HistogramBinsForLevels(input->levelCount);
        if (!EqualizationHistogram().Calculate(input->GetTextureId(), histogram, bins,
                                               HistogramFlags::NormalizeToMax) ||
            histogram.empty())
            return;
        const std::vector<float> values = EqualizationTable(histogram);
        if (const TextureHandle* handle = UploadTable(EqualizationTableName(input->name), values)) {
            table = handle->GetId();
            entries = int(values.size() / 4);
        }
    });
    if (!lookup || table == 0) return false;
    return RunKernel(lookup,
                     {{"HistogramTexture", table, GL_RGBA32F, GL_READ_ONLY},
                      {"SourceTexture", input->GetTextureId(), format, GL_READ_ONLY},
                      {"OutputTexture", output->GetTextureId(), GL_R32F, GL_WRITE_ONLY}},
                     [&](GLuint id) { glUniform1i(glGetUniformLocation(id, "HistogramSize"), entries); },
                     input->dimensions);
}
