/*
 * Drives a hardware encode session through the NVENC function list, from loading the library to
 * destroying the session. Pictures go round a ring of slots, each pairing an input frame, its
 * mapping, an output bitstream and a completion event under the same index. Two running counters,
 * pictures sent and packets fetched, pick the slots by remainder, and their distance is how many
 * pictures are still inside the encoder. A frame is mapped, submitted, and unmapped once its
 * packet has been copied out. CreateEncoder must come before any encoding, and the teardown runs
 * in reverse: inputs, events, bitstreams, session, then the library. Setup and encoding failures
 * raise, while release failures are only logged.
 */
#include "capture/encoder/NvEncoder.h"

#include <cstring>

#include "foundation/logging/Log.h"

namespace {

// Lossless presets are told apart so that CreateDefaultEncoderParams leaves their quantiser values
// as the library gave them.
bool IsLosslessPreset(const GUID& preset) {
    return preset == NV_ENC_PRESET_LOSSLESS_DEFAULT_GUID || preset == NV_ENC_PRESET_LOSSLESS_HP_GUID;
}

// Ten-bit formats take two bytes per sample, need HEVC, and need a matching bit depth in the
// configuration.
bool IsTenBit(NV_ENC_BUFFER_FORMAT format) {
    return format == NV_ENC_BUFFER_FORMAT_YUV420_10BIT || format == NV_ENC_BUFFER_FORMAT_YUV444_10BIT;
}

// A 4:4:4 format overlaps with the ten-bit test: YUV444_10BIT satisfies both, so both settings are
// applied and checked for it.
bool IsYuv444(NV_ENC_BUFFER_FORMAT format) {
    return format == NV_ENC_BUFFER_FORMAT_YUV444 || format == NV_ENC_BUFFER_FORMAT_YUV444_10BIT;
}

// Releases run from destructors, which cannot raise.
void LogReleaseFailure(const char* call, NVENCSTATUS status) {
    if (status != NV_ENC_SUCCESS) Log(String(call) + " returned error " + String(status) + " while releasing the encoder");
}

// The size helpers ask this last, after the planar formats. Those listed take four bytes per pixel
// in a single plane, so they have no chroma planes; anything else is an invalid format there.
bool IsPackedRgb(NV_ENC_BUFFER_FORMAT format) {
    return format == NV_ENC_BUFFER_FORMAT_ARGB || format == NV_ENC_BUFFER_FORMAT_ARGB10 ||
           format == NV_ENC_BUFFER_FORMAT_AYUV || format == NV_ENC_BUFFER_FORMAT_ABGR ||
           format == NV_ENC_BUFFER_FORMAT_ABGR10;
}

}  // namespace

NvEncoder::NvEncoder(NV_ENC_DEVICE_TYPE deviceType, void* device, std::uint32_t width, std::uint32_t height,
                     NV_ENC_BUFFER_FORMAT bufferFormat, std::uint32_t extraOutputDelay)
    : m_nWidth(width),
      m_nHeight(height),
      m_eBufferFormat(bufferFormat),
      m_pDevice(device),
      m_eDeviceType(deviceType),
      m_nExtraOutputDelay(extraOutputDelay) {
    // Opening the session is the last step, so a failure before it leaves
    // only the library, which goes with the member.
    LoadNvEncApi();
    // The library fills the list in LoadNvEncApi; an entry it left null cannot be called.
    if (!m_nvenc.nvEncOpenEncodeSessionEx) {
        m_nEncoderBuffer = 0;
        NVENC_THROW_ERROR("NvEncoder::NvEncoder", "EncodeAPI not found", NV_ENC_ERR_NO_ENCODE_DEVICE);
    }
    NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS encodeSessionExParams{};
    encodeSessionExParams.version = NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS_VER;
    encodeSessionExParams.device = m_pDevice;
    encodeSessionExParams.deviceType = m_eDeviceType;
    encodeSessionExParams.apiVersion = NVENCAPI_VERSION;
    // The handle goes into the member only after the call succeeds, so a non-null m_hEncoder means
    // an open session to the rest of the class.
    void* hEncoder = nullptr;
    NVENC_API_CALL("NvEncoder::NvEncoder", m_nvenc.nvEncOpenEncodeSessionEx(&encodeSessionExParams, &hEncoder));
    m_hEncoder = hEncoder;
}

// Order matters here: the library is loaded, its supported version is compared with the one this
// code was built against, and only then is the function list requested. Each failure raises out of
// the constructor, before any session exists.
void NvEncoder::LoadNvEncApi() {
    m_hModule = LoadEncoderApiLibrary(EncoderApiLibraryFileName);
    if (!m_hModule)
        NVENC_THROW_ERROR("NvEncoder::LoadNvEncApi",
                          "NVENC library file is not found. Please ensure NV driver is installed",
                          NV_ENC_ERR_NO_ENCODE_DEVICE);
    std::uint32_t version = 0;
    // The major version sits above the four bits of the minor one, so a plain integer comparison
    // orders versions correctly: 9.1 gives 145 and 9.0 gives 144, so a driver limited to 9.0 is
    // refused by code built for 9.1.
    const std::uint32_t currentVersion = (NVENCAPI_MAJOR_VERSION << 4) | NVENCAPI_MINOR_VERSION;
    if (!m_hModule->NvEncodeAPIGetMaxSupportedVersion)
        NVENC_THROW_ERROR("NvEncoder::LoadNvEncApi", "Cannot find NvEncodeAPIGetMaxSupportedVersion() entry in NVENC library",
                          NV_ENC_ERR_NO_ENCODE_DEVICE);
    auto NvEncodeAPIGetMaxSupportedVersion = m_hModule->NvEncodeAPIGetMaxSupportedVersion;
    NVENC_API_CALL("NvEncoder::LoadNvEncApi", NvEncodeAPIGetMaxSupportedVersion(&version));
    if (currentVersion > version)
        NVENC_THROW_ERROR("NvEncoder::LoadNvEncApi",
                          "Current Driver Version does not support this NvEncodeAPI version, please upgrade driver",
                          NV_ENC_ERR_INVALID_VERSION);
    auto NvEncodeAPICreateInstance = m_hModule->NvEncodeAPICreateInstance;
    if (!NvEncodeAPICreateInstance)
        NVENC_THROW_ERROR("NvEncoder::LoadNvEncApi", "Cannot find NvEncodeAPICreateInstance() entry in NVENC library",
                          NV_ENC_ERR_NO_ENCODE_DEVICE);
    // The list is cleared first, so an entry the library does not fill stays null and the
    // constructor can test for it; the version tells the library which layout it is filling.
    m_nvenc = {};
    m_nvenc.version = NV_ENCODE_API_FUNCTION_LIST_VER;
    NVENC_API_CALL("NvEncoder::LoadNvEncApi", NvEncodeAPICreateInstance(&m_nvenc));
}

// The session goes before the library, because the function list points into it. By now the
// subclass part is gone and FreeInputBuffers can no longer reach it, so a subclass must free its
// input buffers in its own destructor. After CloseEncoder the session release does nothing.
NvEncoder::~NvEncoder() {
    ReleaseSession();
    m_hModule.reset();
}

// The result is a starting point: the caller may change it before handing it to CreateEncoder. The
// preset supplies most of the configuration, and the settings made after it is copied override it.
// The session must be open, since the library is queried for the codec and preset.
void NvEncoder::CreateDefaultEncoderParams(NV_ENC_INITIALIZE_PARAMS* pIntializeParams, GUID codecGuid,
                                           GUID presetGuid) {
    if (!m_hEncoder)
        NVENC_THROW_ERROR("NvEncoder::CreateDefaultEncoderParams", "Encoder Initialization failed",
                          NV_ENC_ERR_NO_ENCODE_DEVICE);
    if (pIntializeParams == nullptr || pIntializeParams->encodeConfig == nullptr)
        NVENC_THROW_ERROR("NvEncoder::CreateDefaultEncoderParams",
                          "pInitializeParams and pInitializeParams->encodeConfig can't be NULL",
                          NV_ENC_ERR_INVALID_PTR);

    // Clearing the parameters also wipes their pointer to the configuration, so it is kept aside
    // and put back.
    NV_ENC_CONFIG* config = pIntializeParams->encodeConfig;
    *config = {};
    *pIntializeParams = {};
    pIntializeParams->encodeConfig = config;
    config->version = NV_ENC_CONFIG_VER;
    pIntializeParams->version = NV_ENC_INITIALIZE_PARAMS_VER;
    pIntializeParams->encodeGUID = codecGuid;
    pIntializeParams->presetGUID = presetGuid;
    pIntializeParams->encodeWidth = m_nWidth;
    pIntializeParams->encodeHeight = m_nHeight;
    pIntializeParams->darWidth = m_nWidth;
    pIntializeParams->darHeight = m_nHeight;
    // Thirty frames per second, as a fraction: 30/1. A rate such as 29.97 would be 30000/1001.
    pIntializeParams->frameRateNum = 30;
    pIntializeParams->frameRateDen = 1;
    // With picture type decision on, the encoder chooses the frame types itself and the caller
    // submits pictures in display order.
    pIntializeParams->enablePTD = 1;
    pIntializeParams->reportSliceOffsets = 0;
    pIntializeParams->enableSubFrameWrite = 0;
    // The maximum size sets how large the input buffers are allocated, so here they fit exactly
    // the size given to the constructor.
    pIntializeParams->maxEncodeWidth = m_nWidth;
    pIntializeParams->maxEncodeHeight = m_nHeight;

    NV_ENC_CAPS_PARAM capsParam{};
    capsParam.version = NV_ENC_CAPS_PARAM_VER;
    capsParam.capsToQuery = NV_ENC_CAPS_ASYNC_ENCODE_SUPPORT;
    int asyncSupport = 0;
    m_nvenc.nvEncGetEncodeCaps(m_hEncoder, codecGuid, &capsParam, &asyncSupport);
    pIntializeParams->enableEncodeAsync = std::uint32_t(asyncSupport);

    // A preset the library does not know leaves the configuration zero; the
    // encoder's initialisation then refuses it with the library's status.
    NV_ENC_PRESET_CONFIG presetConfig{};
    presetConfig.version = NV_ENC_PRESET_CONFIG_VER;
    // The nested configuration carries its own version, which the library checks separately from
    // the outer one.
    presetConfig.presetCfg.version = NV_ENC_CONFIG_VER;
    m_nvenc.nvEncGetEncodePresetConfig(m_hEncoder, codecGuid, presetGuid, &presetConfig);
    // This overwrites the whole configuration, so anything set in it earlier is lost; the version
    // is written again and all the overrides must come after this line.
    std::memcpy(config, &presetConfig.presetCfg, sizeof(NV_ENC_CONFIG));
    config->version = NV_ENC_CONFIG_VER;
    // An interval of 1 means no B-frames, so no picture waits for a later one. It also counts
    // towards the ring: CreateEncoder makes one slot from it, before lookahead and extra delay.
    config->frameIntervalP = 1;
    // With an infinite group length no key frame recurs by itself; the IDR period below is given
    // the same value so that the two agree.
    config->gopLength = NVENC_INFINITE_GOPLENGTH;
    config->rcParams.rateControlMode = NV_ENC_PARAMS_RC_CONSTQP;
    // The values are for P, B and intra frames in that order; a lower one means finer quality.
    // Lossless presets must keep their own, as these would make them lossy.
    if (!IsLosslessPreset(presetGuid)) config->rcParams.constQP = {28, 31, 25};

    if (codecGuid == NV_ENC_CODEC_H264_GUID) {
        // The value 3 stands for 4:4:4 chroma. CreateEncoder refuses a 4:4:4 buffer format whose
        // configuration says otherwise.
        if (IsYuv444(m_eBufferFormat)) config->encodeCodecConfig.h264Config.chromaFormatIDC = 3;
        config->encodeCodecConfig.h264Config.idrPeriod = config->gopLength;
    } else if (codecGuid == NV_ENC_CODEC_HEVC_GUID) {
        if (IsYuv444(m_eBufferFormat)) config->encodeCodecConfig.hevcConfig.chromaFormatIDC = 3;
        // The field holds the depth above eight bits, so ten-bit input gives 10 - 8 = 2. H.264 has
        // no such branch, because CreateEncoder refuses ten-bit input for it.
        if (IsTenBit(m_eBufferFormat)) config->encodeCodecConfig.hevcConfig.pixelBitDepthMinus8 = 2;
        config->encodeCodecConfig.hevcConfig.idrPeriod = config->gopLength;
    }
}

// All checks run before a member changes, so refused parameters leave the object as it was and the
// call can be repeated with corrected ones. The buffer format comes from the constructor, not from
// the parameters, and the configuration has to agree with it.
void NvEncoder::CreateEncoder(const NV_ENC_INITIALIZE_PARAMS* pEncoderParams) {
    const char* const function = "NvEncoder::CreateEncoder";
    if (!m_hEncoder) NVENC_THROW_ERROR(function, "Encoder Initialization failed", NV_ENC_ERR_NO_ENCODE_DEVICE);
    if (!pEncoderParams) NVENC_THROW_ERROR(function, "Invalid NV_ENC_INITIALIZE_PARAMS ptr", NV_ENC_ERR_INVALID_PTR);
    if (pEncoderParams->encodeWidth == 0 || pEncoderParams->encodeHeight == 0)
        NVENC_THROW_ERROR(function, "Invalid encoder width and height", NV_ENC_ERR_INVALID_PARAM);
    const bool h264 = pEncoderParams->encodeGUID == NV_ENC_CODEC_H264_GUID;
    const bool hevc = pEncoderParams->encodeGUID == NV_ENC_CODEC_HEVC_GUID;
    if (!h264 && !hevc) NVENC_THROW_ERROR(function, "Invalid codec guid", NV_ENC_ERR_INVALID_PARAM);
    // The checks below read the configuration; parameters without one are
    // refused rather than read through a null pointer.
    const NV_ENC_CONFIG* config = pEncoderParams->encodeConfig;
    if (!config) NVENC_THROW_ERROR(function, "Invalid NV_ENC_INITIALIZE_PARAMS ptr", NV_ENC_ERR_INVALID_PTR);
    if (h264) {
        if (IsTenBit(m_eBufferFormat))
            NVENC_THROW_ERROR(function, "10-bit format isn't supported by H264 encoder", NV_ENC_ERR_INVALID_PARAM);
        if (IsYuv444(m_eBufferFormat) && config->encodeCodecConfig.h264Config.chromaFormatIDC != 3)
            NVENC_THROW_ERROR(function, "Invalid ChromaFormatIDC", NV_ENC_ERR_INVALID_PARAM);
    }
    if (hevc) {
        if (IsTenBit(m_eBufferFormat) && config->encodeCodecConfig.hevcConfig.pixelBitDepthMinus8 != 2)
            NVENC_THROW_ERROR(function, "Invalid PixelBitdepth", NV_ENC_ERR_INVALID_PARAM);
        if (IsYuv444(m_eBufferFormat) && config->encodeCodecConfig.hevcConfig.chromaFormatIDC != 3)
            NVENC_THROW_ERROR(function, "Invalid ChromaFormatIDC", NV_ENC_ERR_INVALID_PARAM);
    }

    m_initializeParams = *pEncoderParams;
    m_initializeParams.version = NV_ENC_INITIALIZE_PARAMS_VER;
    m_encodeConfig = *config;
    m_encodeConfig.version = NV_ENC_CONFIG_VER;
    // The stored parameters must point at the stored configuration: the caller's copy may be gone
    // after this call.
    m_initializeParams.encodeConfig = &m_encodeConfig;
    NVENC_API_CALL(function, m_nvenc.nvEncInitializeEncoder(m_hEncoder, &m_initializeParams));

    // Set before the buffers are made, because the subclass's AllocateInputBuffers tests it
    // through IsHWEncoderInitialized. The maximum size is stored early for the same reason: the
    // subclass sizes its buffers from it.
    m_bEncoderInitialized = true;
    m_nWidth = m_initializeParams.encodeWidth;
    m_nHeight = m_initializeParams.encodeHeight;
    m_nMaxEncodeWidth = m_initializeParams.maxEncodeWidth;
    m_nMaxEncodeHeight = m_initializeParams.maxEncodeHeight;

    // One slot per picture that can be in flight. With the defaults, no lookahead and no extra
    // delay, this is 1 slot and a delay of 0, so each frame yields its packet at once. An extra
    // delay of 3 gives 4 slots and a delay of 3.
    m_nEncoderBuffer = m_encodeConfig.frameIntervalP + m_encodeConfig.rcParams.lookaheadDepth +
                       std::int32_t(m_nExtraOutputDelay);
    m_nOutputDelay = m_nEncoderBuffer - 1;
    m_vMappedInputBuffers.assign(std::size_t(m_nEncoderBuffer), nullptr);

    for (std::int32_t i = 0; i < m_nEncoderBuffer; ++i) {
        // The integer's value is not used; its address serves as a distinct handle. ReleaseSession
        // deletes it through the same type.
        m_vpCompletionEvent.push_back(new int(0));
        NV_ENC_EVENT_PARAMS eventParams{};
        eventParams.version = NV_ENC_EVENT_PARAMS_VER;
        eventParams.completionEvent = m_vpCompletionEvent.back();
        m_nvenc.nvEncRegisterAsyncEvent(m_hEncoder, &eventParams);
    }

    // Output buffers are made in slot order, one for each input buffer the subclass is then asked
    // to allocate and register.
    InitializeBitstreamBuffer();
    AllocateInputBuffers(m_nEncoderBuffer);
}

void NvEncoder::InitializeBitstreamBuffer() {
    for (std::int32_t i = 0; i < m_nEncoderBuffer; ++i) {
        NV_ENC_CREATE_BITSTREAM_BUFFER createBitstreamBuffer{};
        createBitstreamBuffer.version = NV_ENC_CREATE_BITSTREAM_BUFFER_VER;
        NVENC_API_CALL("NvEncoder::InitializeBitstreamBuffer",
                       m_nvenc.nvEncCreateBitstreamBuffer(m_hEncoder, &createBitstreamBuffer));
        m_vBitstreamOutputBuffer.push_back(createBitstreamBuffer.bitstreamBuffer);
    }
}

// Calling this again without a successful EncodeFrame returns the same frame, since only that
// advances the send counter. The pointer refers into the frame list and must not be kept past
// CloseEncoder, which clears it.
const EncoderInputFrame* NvEncoder::NextInputFrame() {
    // Before CreateEncoder there is no ring to take a slot of.
    if (m_vInputFrames.empty())
        NVENC_THROW_ERROR("NvEncoder::NextInputFrame", "Encoder device not found", NV_ENC_ERR_NO_ENCODE_DEVICE);
    // With 4 slots, the sixth picture has m_iToSend at 5 and takes slot 5 % 4 = 1.
    const std::size_t slot = std::size_t(m_iToSend % m_nEncoderBuffer);
    return &m_vInputFrames[slot];
}

// The subclass calls this once per buffer, in slot order: the position in the two lists is the
// slot number. Both entries are added together after the library has accepted the buffer, so the
// lists stay aligned. The memory remains the subclass's to free.
void NvEncoder::RegisterResource(void* pBuffer, std::uint32_t width, std::uint32_t height, std::uint32_t pitch,
                                 NV_ENC_BUFFER_FORMAT bufferFormat) {
    NV_ENC_REGISTER_RESOURCE registerResource{};
    registerResource.version = NV_ENC_REGISTER_RESOURCE_VER;
    registerResource.resourceType = NV_ENC_INPUT_RESOURCE_TYPE_CUDADEVICEPTR;
    registerResource.resourceToRegister = pBuffer;
    registerResource.width = width;
    registerResource.height = height;
    registerResource.pitch = pitch;
    registerResource.subResourceIndex = 0;
    registerResource.bufferFormat = bufferFormat;
    registerResource.bufferUsage = NV_ENC_INPUT_IMAGE;
    NVENC_API_CALL("NvEncoder::RegisterResource", m_nvenc.nvEncRegisterResource(m_hEncoder, &registerResource));

    const std::vector<std::uint32_t> chromaOffsets = GetChromaSubPlaneOffsets(bufferFormat, pitch, height);
    EncoderInputFrame frame;
    frame.inputPtr = pBuffer;
    // The frame has room for two offsets. NV12 fills one, three-plane formats fill both, and
    // packed formats leave both at zero.
    for (std::size_t i = 0; i < chromaOffsets.size() && i < 2; ++i) frame.chromaOffsets[i] = chromaOffsets[i];
    frame.numChromaPlanes = GetNumChromaPlanes(bufferFormat);
    frame.pitch = pitch;
    frame.chromaPitch = GetChromaPitch(bufferFormat, pitch);
    frame.bufferFormat = bufferFormat;
    frame.resourceType = NV_ENC_INPUT_RESOURCE_TYPE_CUDADEVICEPTR;
    m_vRegisteredResources.push_back(registerResource.registeredResource);
    m_vInputFrames.push_back(frame);
}

void NvEncoder::MapResources(std::uint32_t bfrIdx) {
    NV_ENC_MAP_INPUT_RESOURCE mapInputResource{};
    mapInputResource.version = NV_ENC_MAP_INPUT_RESOURCE_VER;
    mapInputResource.registeredResource = m_vRegisteredResources[bfrIdx];
    NVENC_API_CALL("NvEncoder::MapResources", m_nvenc.nvEncMapInputResource(m_hEncoder, &mapInputResource));
    // The mapped handle differs from the registered one: the picture is submitted with it, and it
    // is needed again to unmap the slot.
    m_vMappedInputBuffers[bfrIdx] = mapInputResource.mappedResource;
}

// The packet list may come back empty without a failure while the ring is filling. On a refused
// picture the send counter stays put, so the next call uses the same slot.
void NvEncoder::EncodeFrame(std::vector<std::vector<std::uint8_t>>& vPacket, NV_ENC_PIC_PARAMS* pPicParams) {
    vPacket.clear();
    if (!IsHWEncoderInitialized())
        NVENC_THROW_ERROR("NvEncoder::EncodeFrame", "Encoder device not found", NV_ENC_ERR_NO_ENCODE_DEVICE);
    const std::int32_t bfrIdx = m_iToSend % m_nEncoderBuffer;
    MapResources(std::uint32_t(bfrIdx));
    const NVENCSTATUS nvStatus = SubmitPicture(pPicParams, bfrIdx);
    // A request for more input means the picture was accepted but has produced no output yet, so
    // it counts as sent.
    if (nvStatus == NV_ENC_SUCCESS || nvStatus == NV_ENC_ERR_NEED_MORE_INPUT) {
        ++m_iToSend;
        GetEncodedPacket(vPacket, true);
    } else {
        // A refused picture must not leave its input mapped: the next frame
        // maps the same slot again.
        m_nvenc.nvEncUnmapInputResource(m_hEncoder, m_vMappedInputBuffers[std::size_t(bfrIdx)]);
        m_vMappedInputBuffers[std::size_t(bfrIdx)] = nullptr;
        NVENC_THROW_ERROR("NvEncoder::EncodeFrame", "nvEncEncodePicture API failed", nvStatus);
    }
}

// The caller may pass per-picture settings such as flags; the fields that tie the picture to its
// slot are then overwritten. The raw status is returned because EncodeFrame must treat a request
// for more input as success.
NVENCSTATUS NvEncoder::SubmitPicture(NV_ENC_PIC_PARAMS* pPicParams, std::int32_t bfrIdx) {
    NV_ENC_PIC_PARAMS picParams{};
    if (pPicParams) picParams = *pPicParams;
    picParams.version = NV_ENC_PIC_PARAMS_VER;
    picParams.pictureStruct = NV_ENC_PIC_STRUCT_FRAME;
    picParams.inputBuffer = m_vMappedInputBuffers[std::size_t(bfrIdx)];
    picParams.bufferFmt = GetPixelFormat();
    picParams.inputWidth = m_nWidth;
    picParams.inputHeight = m_nHeight;
    picParams.outputBitstream = m_vBitstreamOutputBuffer[std::size_t(bfrIdx)];
    picParams.completionEvent = m_vpCompletionEvent[std::size_t(bfrIdx)];
    return m_nvenc.nvEncEncodePicture(m_hEncoder, &picParams);
}

void NvEncoder::SendEOS() {
    NV_ENC_PIC_PARAMS picParams{};
    picParams.version = NV_ENC_PIC_PARAMS_VER;
    // An end-of-stream submission carries no picture, so it has neither input nor output buffer
    // and does not advance the send counter.
    picParams.encodePicFlags = NV_ENC_PIC_FLAG_EOS;
    picParams.completionEvent = m_vpCompletionEvent[std::size_t(m_iToSend % m_nEncoderBuffer)];
    NVENC_API_CALL("NvEncoder::SendEOS", m_nvenc.nvEncEncodePicture(m_hEncoder, &picParams));
}

void NvEncoder::EndEncode(std::vector<std::vector<std::uint8_t>>& vPacket) {
    vPacket.clear();
    if (!IsHWEncoderInitialized())
        NVENC_THROW_ERROR("NvEncoder::EndEncode", "Encoder device not initialized",
                          NV_ENC_ERR_ENCODER_NOT_INITIALIZED);
    // Only after the end of stream does the encoder give out the pictures it was holding back, so
    // the flush must precede the fetch.
    SendEOS();
    GetEncodedPacket(vPacket, false);
}

void NvEncoder::GetEncodedPacket(std::vector<std::vector<std::uint8_t>>& vPacket, bool bOutputDelay) {
    const char* const function = "NvEncoder::GetEncodedPacket";
    // While encoding, the newest m_nOutputDelay pictures are left in the encoder. With a delay of
    // 3, the third picture gives an end of 0 and fetches nothing, and the fourth gives 1 and
    // fetches packet 0. At the end of the stream everything sent is fetched.
    const std::int32_t iEnd = bOutputDelay ? m_iToSend - m_nOutputDelay : m_iToSend;
    for (; m_iGot < iEnd; ++m_iGot) {
        const std::size_t slot = std::size_t(m_iGot % m_nEncoderBuffer);
        WaitForCompletionEvent(std::int32_t(slot));
        NV_ENC_LOCK_BITSTREAM lockBitstreamData{};
        lockBitstreamData.version = NV_ENC_LOCK_BITSTREAM_VER;
        lockBitstreamData.outputBitstream = m_vBitstreamOutputBuffer[slot];
        // The lock blocks until the output is ready instead of returning a busy status.
        lockBitstreamData.doNotWait = 0;
        NVENC_API_CALL(function, m_nvenc.nvEncLockBitstream(m_hEncoder, &lockBitstreamData));
        const auto* data = static_cast<const std::uint8_t*>(lockBitstreamData.bitstreamBufferPtr);
        // The bytes are copied while the lock is held, since the library's pointer is not valid
        // after the unlock.
        vPacket.emplace_back(data, data + lockBitstreamData.bitstreamSizeInBytes);
        NVENC_API_CALL(function, m_nvenc.nvEncUnlockBitstream(m_hEncoder, lockBitstreamData.outputBitstream));
        // The encoder may read the input until its output is done, so it is unmapped only now.
        // Clearing the entry keeps UnregisterInputBuffers from unmapping it a second time.
        if (m_vMappedInputBuffers[m_iGot % m_nEncoderBuffer]) {
            NVENC_API_CALL(function, m_nvenc.nvEncUnmapInputResource(m_hEncoder, m_vMappedInputBuffers[m_iGot % m_nEncoderBuffer]));
            m_vMappedInputBuffers[m_iGot % m_nEncoderBuffer] = nullptr;
        }
    }
}

// Synchronous sessions (the only kind this program opens; the library
// reports no asynchronous support) have their output ready when the submit
// returns: there is nothing to wait for.
void NvEncoder::WaitForCompletionEvent(std::int32_t) {}

// For the subclass to call while the session is still open, before it frees the memory. Each input
// is unmapped before it is unregistered, as the library requires. The frame list is empty
// afterwards, so the subclass must collect the buffer pointers first.
void NvEncoder::UnregisterInputBuffers() {
    std::vector<std::vector<std::uint8_t>> dropped;
    try {
        EndEncode(dropped);
    } catch (const NVENCException&) {
        // The stream is being thrown away; a failure to end it changes nothing.
    }
    // Nobody is left to hear of a failure here but the log.
    for (NV_ENC_INPUT_PTR& mapped : m_vMappedInputBuffers) {
        if (mapped) LogReleaseFailure("m_nvenc.nvEncUnmapInputResource", m_nvenc.nvEncUnmapInputResource(m_hEncoder, mapped));
        mapped = nullptr;
    }
    for (NV_ENC_REGISTERED_PTR registered : m_vRegisteredResources)
        if (registered)
            LogReleaseFailure("m_nvenc.nvEncUnregisterResource", m_nvenc.nvEncUnregisterResource(m_hEncoder, registered));
    m_vRegisteredResources.clear();
    m_vInputFrames.clear();
}

// Inputs go first because unregistering them needs the session handle. A second call finds the
// handle null and returns.
void NvEncoder::CloseEncoder() {
    if (!m_hEncoder) return;
    FreeInputBuffers();
    ReleaseSession();
}

void NvEncoder::ReleaseBitstreamBuffers() {
    for (NV_ENC_OUTPUT_PTR& buffer : m_vBitstreamOutputBuffer) {
        if (buffer)
            LogReleaseFailure("m_nvenc.nvEncDestroyBitstreamBuffer", m_nvenc.nvEncDestroyBitstreamBuffer(m_hEncoder, buffer));
        buffer = nullptr;
    }
    m_vBitstreamOutputBuffer.clear();
}

// Events and bitstreams belong to the session, so they are released before it is destroyed.
// Clearing the handle makes later calls, such as the destructor's after CloseEncoder, do nothing.
void NvEncoder::ReleaseSession() {
    if (!m_hEncoder) return;
    for (void*& event : m_vpCompletionEvent) {
        NV_ENC_EVENT_PARAMS eventParams{};
        eventParams.version = NV_ENC_EVENT_PARAMS_VER;
        eventParams.completionEvent = event;
        LogReleaseFailure("m_nvenc.nvEncUnregisterAsyncEvent", m_nvenc.nvEncUnregisterAsyncEvent(m_hEncoder, &eventParams));
        delete static_cast<int*>(event);
        event = nullptr;
    }
    m_vpCompletionEvent.clear();
    ReleaseBitstreamBuffers();
    LogReleaseFailure("m_nvenc.nvEncDestroyEncoder", m_nvenc.nvEncDestroyEncoder(m_hEncoder));
    m_hEncoder = nullptr;
    m_bEncoderInitialized = false;
}

// Hands out copies of what CreateEncoder stored, with the configuration written into the caller's
// own structure.
void NvEncoder::GetInitializeParams(NV_ENC_INITIALIZE_PARAMS* pInitializeParams) {
    if (!pInitializeParams || !pInitializeParams->encodeConfig)
        NVENC_THROW_ERROR("NvEncoder::GetInitializeParams",
                          "Both pInitializeParams and pInitializeParams->encodeConfig can't be NULL",
                          NV_ENC_ERR_INVALID_PTR);
    NV_ENC_CONFIG* encodeConfig = pInitializeParams->encodeConfig;
    *encodeConfig = m_encodeConfig;
    *pInitializeParams = m_initializeParams;
    // The copy above brought along the pointer to the member's configuration; the caller's is
    // restored so that changes to the result cannot reach this object.
    pInitializeParams->encodeConfig = encodeConfig;
}

// Bytes in one row of the first plane, without padding: a width of 1920 gives 1920 for NV12, 3840
// for ten-bit formats and 7680 for packed ones.
std::uint32_t NvEncoder::GetWidthInBytes(NV_ENC_BUFFER_FORMAT bufferFormat, std::uint32_t width) {
    switch (bufferFormat) {
    case NV_ENC_BUFFER_FORMAT_NV12:
    case NV_ENC_BUFFER_FORMAT_YV12:
    case NV_ENC_BUFFER_FORMAT_IYUV:
    case NV_ENC_BUFFER_FORMAT_YUV444: return width;
    case NV_ENC_BUFFER_FORMAT_YUV420_10BIT:
    case NV_ENC_BUFFER_FORMAT_YUV444_10BIT: return width * 2;
    default:
        if (IsPackedRgb(bufferFormat)) return width * 4;
        NVENC_THROW_ERROR("NvEncoder::GetWidthInBytes", "Invalid Buffer format", NV_ENC_ERR_INVALID_PARAM);
    }
}

// NV12 and its ten-bit counterpart interleave both chroma components in one plane; the other
// planar formats keep them apart.
std::uint32_t NvEncoder::GetNumChromaPlanes(NV_ENC_BUFFER_FORMAT bufferFormat) {
    switch (bufferFormat) {
    case NV_ENC_BUFFER_FORMAT_NV12:
    case NV_ENC_BUFFER_FORMAT_YUV420_10BIT: return 1;
    case NV_ENC_BUFFER_FORMAT_YV12:
    case NV_ENC_BUFFER_FORMAT_IYUV:
    case NV_ENC_BUFFER_FORMAT_YUV444:
    case NV_ENC_BUFFER_FORMAT_YUV444_10BIT: return 2;
    default:
        if (IsPackedRgb(bufferFormat)) return 0;
        NVENC_THROW_ERROR("NvEncoder::GetNumChromaPlanes", "Invalid Buffer format", NV_ENC_ERR_INVALID_PARAM);
    }
}

// Interleaved chroma has half the samples but two components per sample, so its rows are as long
// as luma rows. YV12 and IYUV halve the pitch, rounding up: 2048 gives 1024 and 2049 gives 1025.
std::uint32_t NvEncoder::GetChromaPitch(NV_ENC_BUFFER_FORMAT bufferFormat, std::uint32_t lumaPitch) {
    switch (bufferFormat) {
    case NV_ENC_BUFFER_FORMAT_NV12:
    case NV_ENC_BUFFER_FORMAT_YUV420_10BIT:
    case NV_ENC_BUFFER_FORMAT_YUV444:
    case NV_ENC_BUFFER_FORMAT_YUV444_10BIT: return lumaPitch;
    case NV_ENC_BUFFER_FORMAT_YV12:
    case NV_ENC_BUFFER_FORMAT_IYUV: return (lumaPitch + 1) / 2;
    default:
        if (IsPackedRgb(bufferFormat)) return 0;
        NVENC_THROW_ERROR("NvEncoder::GetChromaPitch", "Invalid Buffer format", NV_ENC_ERR_INVALID_PARAM);
    }
}

// The height of one chroma plane. 4:2:0 formats halve it, rounding up so that an odd last row
// keeps its chroma: 1080 gives 540 and 1081 gives 541.
std::uint32_t NvEncoder::GetChromaHeight(NV_ENC_BUFFER_FORMAT bufferFormat, std::uint32_t lumaHeight) {
    switch (bufferFormat) {
    case NV_ENC_BUFFER_FORMAT_NV12:
    case NV_ENC_BUFFER_FORMAT_YV12:
    case NV_ENC_BUFFER_FORMAT_IYUV:
    case NV_ENC_BUFFER_FORMAT_YUV420_10BIT: return (lumaHeight + 1) / 2;
    case NV_ENC_BUFFER_FORMAT_YUV444:
    case NV_ENC_BUFFER_FORMAT_YUV444_10BIT: return lumaHeight;
    default:
        if (IsPackedRgb(bufferFormat)) return 0;
        NVENC_THROW_ERROR("NvEncoder::GetChromaHeight", "Invalid Buffer format", NV_ENC_ERR_INVALID_PARAM);
    }
}

// Offsets are in bytes from the start of the buffer, with the planes following one another without
// gaps. The height must be that of the allocated buffer, or the offsets miss the planes.
std::vector<std::uint32_t> NvEncoder::GetChromaSubPlaneOffsets(NV_ENC_BUFFER_FORMAT bufferFormat, std::uint32_t pitch,
                                                               std::uint32_t height) {
    switch (bufferFormat) {
    case NV_ENC_BUFFER_FORMAT_NV12:
    case NV_ENC_BUFFER_FORMAT_YUV420_10BIT: return {pitch * height};
    case NV_ENC_BUFFER_FORMAT_YV12:
    case NV_ENC_BUFFER_FORMAT_IYUV: {
        const std::uint32_t first = pitch * height;
        // With a pitch of 2048 and a height of 1080, the first chroma plane starts at 2211840 and
        // the second 1024 * 540 = 552960 bytes later, at 2764800.
        return {first, first + GetChromaPitch(bufferFormat, pitch) * GetChromaHeight(bufferFormat, height)};
    }
    case NV_ENC_BUFFER_FORMAT_YUV444:
    case NV_ENC_BUFFER_FORMAT_YUV444_10BIT: return {pitch * height, 2 * pitch * height};
    default:
        if (IsPackedRgb(bufferFormat)) return {};
        NVENC_THROW_ERROR("NvEncoder::GetChromaSubPlaneOffsets", "Invalid Buffer format", NV_ENC_ERR_INVALID_PARAM);
    }
}
