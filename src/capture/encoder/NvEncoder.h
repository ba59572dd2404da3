#pragma once
// One session of the hardware video encoder, reached through the encoder
// library loaded at run time, with a fixed ring of input and output
// buffers. A subclass owns the input buffers' memory. Every failure raises
// NVENCException. One thread uses an encoder at a time; it takes no locks.
//
// Life: constructed (library loaded, session open) -> parameters made
// (CreateDefaultEncoderParams) -> CreateEncoder (buffers allocated and
// registered) -> NextInputFrame / EncodeFrame per picture -> EndEncode ->
// CloseEncoder -> destroyed. A failed construction leaves nothing open.
#include <cstdint>
#include <optional>
#include <vector>

#include "capture/encoder/NVENCException.h"
#include "capture/encoderapi/EncoderApiLibrary.h"

struct EncoderInputFrame {
    void* inputPtr = nullptr;
    std::uint32_t chromaOffsets[2] = {0, 0};
    std::uint32_t numChromaPlanes = 0;
    std::uint32_t pitch = 0;
    std::uint32_t chromaPitch = 0;
    NV_ENC_BUFFER_FORMAT bufferFormat = NV_ENC_BUFFER_FORMAT_UNDEFINED;
    NV_ENC_INPUT_RESOURCE_TYPE resourceType = NV_ENC_INPUT_RESOURCE_TYPE_CUDADEVICEPTR;
};

class NvEncoder {
public:
    // Steps: load the library, check its interface version, fill the
    // function list, open the session on the device.
    NvEncoder(NV_ENC_DEVICE_TYPE deviceType, void* device, std::uint32_t width, std::uint32_t height,
              NV_ENC_BUFFER_FORMAT bufferFormat, std::uint32_t extraOutputDelay = 0);
    virtual ~NvEncoder();
    NvEncoder(const NvEncoder&) = delete;
    NvEncoder& operator=(const NvEncoder&) = delete;

    // Fills both structures (the parameters point at the configuration) with
    // the defaults for the codec and preset.
    void CreateDefaultEncoderParams(NV_ENC_INITIALIZE_PARAMS* pIntializeParams, GUID codecGuid, GUID presetGuid);
    // Validates the parameters, initialises the encoder and its buffers.
    void CreateEncoder(const NV_ENC_INITIALIZE_PARAMS* pEncoderParams);
    // The input frame the next EncodeFrame will encode; the caller writes the
    // picture into its memory at its pitch.
    const EncoderInputFrame* NextInputFrame();
    // Encodes that frame; `vPacket` is emptied, then receives every packet
    // that is due (with a one-slot ring: this frame's).
    void EncodeFrame(std::vector<std::vector<std::uint8_t>>& vPacket, NV_ENC_PIC_PARAMS* pPicParams = nullptr);
    // End of stream, then every packet still pending.
    void EndEncode(std::vector<std::vector<std::uint8_t>>& vPacket);
    // Frees the input buffers and ends the session.
    void CloseEncoder();
    void GetInitializeParams(NV_ENC_INITIALIZE_PARAMS* pInitializeParams);

    int GetEncoderBufferCount() const { return m_nEncoderBuffer; }

    // Sizes of a picture in the given buffer format; an unknown format
    // raises "Invalid Buffer format" (status 8).
    static std::uint32_t GetWidthInBytes(NV_ENC_BUFFER_FORMAT bufferFormat, std::uint32_t width);
    static std::uint32_t GetNumChromaPlanes(NV_ENC_BUFFER_FORMAT bufferFormat);
    static std::uint32_t GetChromaPitch(NV_ENC_BUFFER_FORMAT bufferFormat, std::uint32_t lumaPitch);
    static std::uint32_t GetChromaHeight(NV_ENC_BUFFER_FORMAT bufferFormat, std::uint32_t lumaHeight);
    static std::vector<std::uint32_t> GetChromaSubPlaneOffsets(NV_ENC_BUFFER_FORMAT bufferFormat, std::uint32_t pitch,
                                                               std::uint32_t height);

protected:
    virtual void AllocateInputBuffers(std::int32_t numInputBuffers) = 0;
    virtual void FreeInputBuffers() = 0;

    bool IsHWEncoderInitialized() const { return m_hEncoder != nullptr && m_bEncoderInitialized; }
    // Registers one input buffer with the session and records its frame.
    void RegisterResource(void* pBuffer, std::uint32_t width, std::uint32_t height, std::uint32_t pitch,
                          NV_ENC_BUFFER_FORMAT bufferFormat);
    // Ends the stream (dropping its packets, ignoring failures), unmaps and
    // unregisters every input.
    void UnregisterInputBuffers();
    void ReleaseSession();

    std::uint32_t GetMaxEncodeWidth() const { return m_nMaxEncodeWidth; }
    std::uint32_t GetMaxEncodeHeight() const { return m_nMaxEncodeHeight; }
    NV_ENC_BUFFER_FORMAT GetPixelFormat() const { return m_eBufferFormat; }

    void* m_hEncoder = nullptr;
    NV_ENCODE_API_FUNCTION_LIST m_nvenc{};
    std::vector<EncoderInputFrame> m_vInputFrames;
    std::vector<NV_ENC_REGISTERED_PTR> m_vRegisteredResources;
    std::vector<NV_ENC_INPUT_PTR> m_vMappedInputBuffers;
    // Completion events are plain handles: asynchronous encoding is off, so
    // none is ever waited on.
    std::vector<void*> m_vpCompletionEvent;
    std::int32_t m_iToSend = 0;
    std::int32_t m_iGot = 0;
    std::int32_t m_nEncoderBuffer = 0;
    std::int32_t m_nOutputDelay = 0;

private:
    void LoadNvEncApi();
    void MapResources(std::uint32_t bfrIdx);
    NVENCSTATUS SubmitPicture(NV_ENC_PIC_PARAMS* pPicParams, std::int32_t bfrIdx);
    void SendEOS();
    void GetEncodedPacket(std::vector<std::vector<std::uint8_t>>& vPacket, bool bOutputDelay);
    void WaitForCompletionEvent(std::int32_t iEvent);
    void InitializeBitstreamBuffer();
    void ReleaseBitstreamBuffers();

    std::uint32_t m_nWidth;
    std::uint32_t m_nHeight;
    NV_ENC_BUFFER_FORMAT m_eBufferFormat;
    void* m_pDevice;
    NV_ENC_DEVICE_TYPE m_eDeviceType;
    NV_ENC_INITIALIZE_PARAMS m_initializeParams{};
    NV_ENC_CONFIG m_encodeConfig{};
    bool m_bEncoderInitialized = false;
    std::uint32_t m_nExtraOutputDelay;
    std::vector<NV_ENC_OUTPUT_PTR> m_vBitstreamOutputBuffer;
    std::uint32_t m_nMaxEncodeWidth = 0;
    std::uint32_t m_nMaxEncodeHeight = 0;
    std::optional<EncoderApiLibrary> m_hModule;
};
