#include "capture/encoder/NvEncoderCuda.h"

#include "foundation/logging/Log.h"

namespace {

// A driver call in the buffer allocation: status 20 with the driver's name
// of the failure.
#define CUDA_DRVAPI_CALL(function, call)                                                                   \
    do {                                                                                                   \
        const CUresult driverStatus = (call);                                                              \
        if (driverStatus != CUDA_SUCCESS) {                                                                \
            const char* errorName = nullptr;                                                               \
            cuGetErrorName(driverStatus, &errorName);                                                      \
            NVENC_THROW_ERROR(function, String("CUDA driver API error ") + String(errorName),                \
                              NV_ENC_ERR_GENERIC);                                                         \
        }                                                                                                  \
    } while (false)

// The session is opened on the context, so a null one is refused first:
// the library would refuse it with a status of its own.
void* CheckedContext(CUcontext cuContext) {
    if (!cuContext) NVENC_THROW_ERROR("NvEncoderCuda::NvEncoderCuda", "Invalid Cuda Context", NV_ENC_ERR_INVALID_DEVICE);
    return cuContext;
}

void LogDriverFailure(const char* call, CUresult status) {
    if (status != CUDA_SUCCESS) Log(String(call) + " returned error " + String(status) + " while releasing the encoder");
}

}  // namespace

NvEncoderCuda::NvEncoderCuda(CUcontext cuContext, std::uint32_t nWidth, std::uint32_t nHeight,
                             NV_ENC_BUFFER_FORMAT eBufferFormat, std::uint32_t nExtraOutputDelay)
    : NvEncoder(NV_ENC_DEVICE_TYPE_CUDA, CheckedContext(cuContext), nWidth, nHeight, eBufferFormat, nExtraOutputDelay),
      m_cuContext(cuContext) {
    if (!m_hEncoder)
        NVENC_THROW_ERROR("NvEncoderCuda::NvEncoderCuda", "Encoder Initialization failed", NV_ENC_ERR_INVALID_DEVICE);
}

NvEncoderCuda::~NvEncoderCuda() { ReleaseDeviceBuffers(); }

void NvEncoderCuda::AllocateInputBuffers(std::int32_t numInputBuffers) {
    const char* const function = "NvEncoderCuda::AllocateInputBuffers";
    if (!IsHWEncoderInitialized())
        NVENC_THROW_ERROR(function, "Encoder intialization failed", NV_ENC_ERR_ENCODER_NOT_INITIALIZED);

    const NV_ENC_BUFFER_FORMAT format = GetPixelFormat();
    std::uint32_t chromaHeight = GetNumChromaPlanes(format) * GetChromaHeight(format, GetMaxEncodeHeight());
    if (format == NV_ENC_BUFFER_FORMAT_YV12 || format == NV_ENC_BUFFER_FORMAT_IYUV)
        chromaHeight = GetChromaHeight(format, GetMaxEncodeHeight());

    std::vector<void*> buffers;
    CUDA_DRVAPI_CALL(function, cuCtxPushCurrent_v2(m_cuContext));
    try {
        for (std::int32_t i = 0; i < numInputBuffers; ++i) {
            CUdeviceptr deviceFrame = 0;
            CUDA_DRVAPI_CALL(function, cuMemAllocPitch_v2(&deviceFrame, &m_cudaPitch,
                                                          GetWidthInBytes(format, GetMaxEncodeWidth()),
                                                          GetMaxEncodeHeight() + chromaHeight, 16));
            buffers.push_back(reinterpret_cast<void*>(deviceFrame));
        }
        CUDA_DRVAPI_CALL(function, cuCtxPopCurrent_v2(nullptr));
    } catch (const NVENCException&) {
        // Still pushed here. The buffers made so far are not yet registered:
        // free them here, or nobody will.
        for (void* buffer : buffers) LogDriverFailure("cuMemFree_v2", cuMemFree_v2(reinterpret_cast<CUdeviceptr>(buffer)));
        LogDriverFailure("cuCtxPopCurrent_v2", cuCtxPopCurrent_v2(nullptr));
        throw;
    }

    // Each buffer belongs to the input frames once registered; those not
    // registered when one fails are freed here.
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        try {
            RegisterResource(buffers[i], GetMaxEncodeWidth(), GetMaxEncodeHeight(), std::uint32_t(m_cudaPitch), format);
        } catch (const NVENCException&) {
            FreeDeviceBuffers(std::vector<void*>(buffers.begin() + std::ptrdiff_t(i), buffers.end()));
            throw;
        }
    }
}

void NvEncoderCuda::FreeDeviceBuffers(const std::vector<void*>& buffers) {
    const CUresult pushed = cuCtxPushCurrent_v2(m_cuContext);
    LogDriverFailure("cuCtxPushCurrent_v2", pushed);
    for (void* buffer : buffers) LogDriverFailure("cuMemFree_v2", cuMemFree_v2(reinterpret_cast<CUdeviceptr>(buffer)));
    // Popping without the push would take the thread's own context away.
    if (pushed == CUDA_SUCCESS) LogDriverFailure("cuCtxPopCurrent_v2", cuCtxPopCurrent_v2(nullptr));
}

void NvEncoderCuda::FreeInputBuffers() { ReleaseDeviceBuffers(); }

void NvEncoderCuda::ReleaseDeviceBuffers() {
    if (!m_hEncoder || !m_cuContext) return;
    // Unregistering clears the input frames; their memory is freed after.
    std::vector<void*> buffers;
    for (const EncoderInputFrame& frame : m_vInputFrames) buffers.push_back(frame.inputPtr);
    UnregisterInputBuffers();
    FreeDeviceBuffers(buffers);
    m_cuContext = nullptr;
}
