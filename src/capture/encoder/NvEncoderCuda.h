#pragma once
// The encoder session fed from pitched device memory of a CUDA context:
// one input buffer per ring slot, allocated and freed with the context
// pushed, so any thread may own the encoder.
#include "capture/encoder/NvEncoder.h"
#include "capture/encoderapi/CudaInterop.h"

class NvEncoderCuda : public NvEncoder {
public:
    // Refuses a null context before a session is opened on it.
    NvEncoderCuda(CUcontext cuContext, std::uint32_t nWidth, std::uint32_t nHeight, NV_ENC_BUFFER_FORMAT eBufferFormat,
                  std::uint32_t nExtraOutputDelay = 0);
    ~NvEncoderCuda() override;

    // The pitch of the input buffers, in bytes.
    std::size_t GetCudaPitch() const { return m_cudaPitch; }

private:
    void AllocateInputBuffers(std::int32_t numInputBuffers) override;
    void FreeInputBuffers() override;
    void ReleaseDeviceBuffers();
    void FreeDeviceBuffers(const std::vector<void*>& buffers);

    CUcontext m_cuContext;
    std::size_t m_cudaPitch = 0;
};
