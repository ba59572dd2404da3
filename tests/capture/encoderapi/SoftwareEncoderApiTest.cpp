// The software encoder behind the encoder library's interface, called
// entry by entry as the session calls it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "capture/encoderapi/EncoderApiLibrary.h"
#include "capture/encoderapi/StandInScript.h"

namespace {

// Drives the encoder through its function list in the order a client follows: create the list,
// open a session, take the preset's configuration, initialise, register memory, create a
// bitstream, then map, encode, lock, unlock and unmap for each picture. The tests check the status
// of each step, including calls that come too early, come twice or carry a wrong field. The open
// session is kept in the fixture, which destroys it after the test. The failure script and the
// counters are shared beyond one test, so both are cleared before each.
class SoftwareEncoderApi : public ::testing::Test {
protected:
    void SetUp() override {
        encoderapi::ClearScript();
        encoderapi::ResetCounters();
        // The version must be set before the call, which refuses a list that carries another one.
        list.version = NV_ENCODE_API_FUNCTION_LIST_VER;
        ASSERT_EQ(SoftwareEncoderApiLibrary().NvEncodeAPICreateInstance(&list), NV_ENC_SUCCESS);
    }
    void TearDown() override {
        // Stays null in tests that never open a session. Destroying it here also covers a test
        // that a failed ASSERT ends early.
        if (session) {
            EXPECT_EQ(list.nvEncDestroyEncoder(session), NV_ENC_SUCCESS);
        }
        encoderapi::ClearScript();
    }

    // Stores the handle in the fixture, so a test calls this once: a second call would overwrite
    // the handle and TearDown would destroy only the later session.
    void* Open() {
        NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS params{NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS_VER, NV_ENC_DEVICE_TYPE_CUDA,
                                                    &device, NVENCAPI_VERSION};
        EXPECT_EQ(list.nvEncOpenEncodeSessionEx(&params, &session), NV_ENC_SUCCESS);
        return session;
    }

    // The parameters the session gives for a 64 x 48 H.264 picture.
    void Parameters(NV_ENC_INITIALIZE_PARAMS& params, NV_ENC_CONFIG& config) {
        NV_ENC_PRESET_CONFIG preset{};
        // The outer structure and the configuration inside it each carry a version of their own,
        // and the caller fills in both.
        preset.version = NV_ENC_PRESET_CONFIG_VER;
        preset.presetCfg.version = NV_ENC_CONFIG_VER;
        ASSERT_EQ(list.nvEncGetEncodePresetConfig(session, NV_ENC_CODEC_H264_GUID, NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID,
                                                  &preset),
                  NV_ENC_SUCCESS);
        config = preset.presetCfg;
        params = {};
        params.version = NV_ENC_INITIALIZE_PARAMS_VER;
        params.encodeGUID = NV_ENC_CODEC_H264_GUID;
        params.presetGUID = NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID;
        params.encodeWidth = 64;
        params.encodeHeight = 48;
        params.frameRateNum = 30;
        params.frameRateDen = 1;
        // This is a pointer to the caller's object, so config must live as long as params is used.
        // It also means that a later change to config reaches the initialise call without setting
        // params again.
        params.encodeConfig = &config;
    }

    NV_ENCODE_API_FUNCTION_LIST list{};
    // Only its address is used, as a device pointer that is not null.
    int device = 0;
    void* session = nullptr;
};

TEST_F(SoftwareEncoderApi, TheLibraryIsInterfaceNineAndFillsEveryEntry) {
    std::uint32_t version = 0;
    EXPECT_EQ(SoftwareEncoderApiLibrary().NvEncodeAPIGetMaxSupportedVersion(&version), NV_ENC_SUCCESS);
    // The major version sits above four bits of minor version: 9 x 16 + 0 = 144.
    EXPECT_EQ(version, 144u);
    // Reads the function pointers as an array that begins at the first entry. This relies on the
    // 16 entries lying next to each other in the structure, each the size of a pointer.
    void* const* entries = reinterpret_cast<void* const*>(&list.nvEncOpenEncodeSessionEx);
    for (int i = 0; i < 16; ++i) EXPECT_NE(entries[i], nullptr) << i;
    NV_ENCODE_API_FUNCTION_LIST old{};
    old.version = 0x70010009;
    EXPECT_EQ(SoftwareEncoderApiLibrary().NvEncodeAPICreateInstance(&old), NV_ENC_ERR_INVALID_VERSION);
    // The list began zeroed, so a null entry shows that the refused call did not fill it in.
    EXPECT_EQ(old.nvEncOpenEncodeSessionEx, nullptr);
}

TEST_F(SoftwareEncoderApi, SessionsOpenOnlyOnACudaDeviceOfInterfaceNine) {
    // Each row spoils one field, in turn the structure version, the interface version, the device
    // type and the device pointer, so each status can be tied to one cause.
    struct Case {
        NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS params;
        NVENCSTATUS status;
    } cases[] = {
        {{0x70020009, NV_ENC_DEVICE_TYPE_CUDA, &device, 9}, NV_ENC_ERR_INVALID_VERSION},
        {{NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS_VER, NV_ENC_DEVICE_TYPE_CUDA, &device, 8}, NV_ENC_ERR_INVALID_VERSION},
        {{NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS_VER, NV_ENC_DEVICE_TYPE_DIRECTX, &device, 9}, NV_ENC_ERR_UNSUPPORTED_DEVICE},
        {{NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS_VER, NV_ENC_DEVICE_TYPE_CUDA, nullptr, 9}, NV_ENC_ERR_INVALID_DEVICE},
    };
    for (Case& c : cases) {
        // A local handle keeps refused attempts out of the fixture's session, which TearDown would
        // try to destroy.
        void* refused = nullptr;
        EXPECT_EQ(list.nvEncOpenEncodeSessionEx(&c.params, &refused), c.status);
        EXPECT_EQ(refused, nullptr);
    }
    EXPECT_EQ(encoderapi::Counters().sessionsOpened, 0);
    EXPECT_NE(Open(), nullptr);
    EXPECT_EQ(encoderapi::Counters().sessionsOpened, 1);
}

TEST_F(SoftwareEncoderApi, ItIsSynchronousAndKnowsOnlyTheLowLatencyH264Preset) {
    Open();
    NV_ENC_CAPS_PARAM caps{NV_ENC_CAPS_PARAM_VER, NV_ENC_CAPS_ASYNC_ENCODE_SUPPORT};
    // Starts at 7 so that the 0 read back, meaning no asynchronous encoding, must come from the
    // call.
    int value = 7;
    EXPECT_EQ(list.nvEncGetEncodeCaps(session, NV_ENC_CODEC_H264_GUID, &caps, &value), NV_ENC_SUCCESS);
    EXPECT_EQ(value, 0);

    NV_ENC_PRESET_CONFIG preset{};
    preset.version = NV_ENC_PRESET_CONFIG_VER;
    preset.presetCfg.version = NV_ENC_CONFIG_VER;
    // A value the preset does not use: reading 0 afterwards shows that the call overwrote the
    // caller's configuration.
    preset.presetCfg.rcParams.lookaheadDepth = 9;
    EXPECT_EQ(list.nvEncGetEncodePresetConfig(session, NV_ENC_CODEC_H264_GUID, NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID,
                                              &preset),
              NV_ENC_SUCCESS);
    EXPECT_EQ(preset.presetCfg.rcParams.lookaheadDepth, 0);
    // An interval of 1 means that each picture after an intra picture is a P picture, with no B
    // pictures between.
    EXPECT_EQ(preset.presetCfg.frameIntervalP, 1);
    EXPECT_EQ(list.nvEncGetEncodePresetConfig(session, NV_ENC_CODEC_HEVC_GUID, NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID,
                                              &preset),
              NV_ENC_ERR_UNSUPPORTED_PARAM);
    // The codec is right again, but the outer structure now carries the configuration's version,
    // and that alone gets the call refused.
    preset.version = NV_ENC_CONFIG_VER;
    EXPECT_EQ(list.nvEncGetEncodePresetConfig(session, NV_ENC_CODEC_H264_GUID, NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID,
                                              &preset),
              NV_ENC_ERR_INVALID_VERSION);
}

TEST_F(SoftwareEncoderApi, InitialisationRefusesOtherVersionsCodecsAndRateControls) {
    Open();
    NV_ENC_INITIALIZE_PARAMS params;
    NV_ENC_CONFIG config;
    // Each case changes one field of otherwise valid parameters. The lambdas capture nothing, so
    // they convert to the plain function pointer in change. The negative height shows why an upper
    // limit matters: -2 as an unsigned 32-bit number is 4294967294, which a check for zero would
    // let through.
    struct Case {
        const char* name;
        void (*change)(NV_ENC_INITIALIZE_PARAMS&, NV_ENC_CONFIG&);
        NVENCSTATUS status;
    } cases[] = {
        {"parameters version", [](auto& p, auto&) { p.version = NV_ENC_CONFIG_VER; }, NV_ENC_ERR_INVALID_VERSION},
        {"configuration version", [](auto&, auto& c) { c.version = NV_ENC_INITIALIZE_PARAMS_VER; }, NV_ENC_ERR_INVALID_VERSION},
        {"HEVC", [](auto& p, auto&) { p.encodeGUID = NV_ENC_CODEC_HEVC_GUID; }, NV_ENC_ERR_UNSUPPORTED_PARAM},
        {"variable bitrate", [](auto&, auto& c) { c.rcParams.rateControlMode = NV_ENC_PARAMS_RC_MODE(1); },
         NV_ENC_ERR_UNSUPPORTED_PARAM},
        {"no width", [](auto& p, auto&) { p.encodeWidth = 0; }, NV_ENC_ERR_INVALID_PARAM},
        {"no height", [](auto& p, auto&) { p.encodeHeight = 0; }, NV_ENC_ERR_INVALID_PARAM},
        {"too wide", [](auto& p, auto&) { p.encodeWidth = 16386; }, NV_ENC_ERR_INVALID_PARAM},
        {"a negative height", [](auto& p, auto&) { p.encodeHeight = std::uint32_t(-2); }, NV_ENC_ERR_INVALID_PARAM},
        {"B pictures", [](auto&, auto& c) { c.frameIntervalP = 2; }, NV_ENC_ERR_UNSUPPORTED_PARAM},
        {"no P interval", [](auto&, auto& c) { c.frameIntervalP = 0; }, NV_ENC_ERR_UNSUPPORTED_PARAM},
    };
    for (const Case& c : cases) {
        // Rebuilt for each case, since the change made by the one before would otherwise still be
        // there.
        Parameters(params, config);
        c.change(params, config);
        EXPECT_EQ(list.nvEncInitializeEncoder(session, &params), c.status) << c.name;
    }
    // The parameters are valid this time, so the generic error comes from the script alone.
    encoderapi::ScriptEncoderOpenFailure(true);
    Parameters(params, config);
    EXPECT_EQ(list.nvEncInitializeEncoder(session, &params), NV_ENC_ERR_GENERIC);
    encoderapi::ScriptEncoderOpenFailure(false);
    // The same session and parameters now succeed, so neither the refusals nor the failed open
    // used the session up. Only a successful call does, and the next one is answered as an invalid
    // call.
    EXPECT_EQ(list.nvEncInitializeEncoder(session, &params), NV_ENC_SUCCESS);
    EXPECT_EQ(list.nvEncInitializeEncoder(session, &params), NV_ENC_ERR_INVALID_CALL);
}

TEST_F(SoftwareEncoderApi, PicturesOfRegisteredAbgrMemoryBecomeOnePacketEachWithTheirType) {
    Open();
    NV_ENC_INITIALIZE_PARAMS params;
    NV_ENC_CONFIG config;
    Parameters(params, config);
    ASSERT_EQ(list.nvEncInitializeEncoder(session, &params), NV_ENC_SUCCESS);

    // 64 pixels of 4 bytes fill the 256 bytes exactly, so these rows have no padding.
    const std::uint32_t pitch = 256;
    std::vector<std::uint8_t> memory(pitch * 48, 128);
    NV_ENC_REGISTER_RESOURCE registration{};
    registration.version = NV_ENC_REGISTER_RESOURCE_VER;
    registration.resourceType = NV_ENC_INPUT_RESOURCE_TYPE_CUDADEVICEPTR;
    registration.width = 64;
    registration.height = 48;
    registration.pitch = pitch;
    // Only the address is handed over, so the vector must keep its storage until the resource is
    // unregistered.
    registration.resourceToRegister = memory.data();
    // The structure is refused three times, for its format, its resource type and its version.
    // Each field is put right before the next is spoiled, so the final call shows that nothing
    // else was wrong.
    registration.bufferFormat = NV_ENC_BUFFER_FORMAT_NV12;
    EXPECT_EQ(list.nvEncRegisterResource(session, &registration), NV_ENC_ERR_UNSUPPORTED_PARAM);
    registration.bufferFormat = NV_ENC_BUFFER_FORMAT_ABGR;
    registration.resourceType = NV_ENC_INPUT_RESOURCE_TYPE(0);
    EXPECT_EQ(list.nvEncRegisterResource(session, &registration), NV_ENC_ERR_UNSUPPORTED_PARAM);
    registration.resourceType = NV_ENC_INPUT_RESOURCE_TYPE_CUDADEVICEPTR;
    registration.version = NV_ENC_MAP_INPUT_RESOURCE_VER;
    EXPECT_EQ(list.nvEncRegisterResource(session, &registration), NV_ENC_ERR_INVALID_VERSION);
    registration.version = NV_ENC_REGISTER_RESOURCE_VER;
    ASSERT_EQ(list.nvEncRegisterResource(session, &registration), NV_ENC_SUCCESS);

    NV_ENC_CREATE_BITSTREAM_BUFFER bitstream{NV_ENC_CREATE_BITSTREAM_BUFFER_VER, nullptr};
    ASSERT_EQ(list.nvEncCreateBitstreamBuffer(session, &bitstream), NV_ENC_SUCCESS);

    // The first picture of a session is an IDR picture and those after it are P pictures. All
    // three rounds share one registration and one bitstream, so each round must release both
    // before the next begins.
    const NV_ENC_PIC_TYPE expected[] = {NV_ENC_PIC_TYPE_IDR, NV_ENC_PIC_TYPE_P, NV_ENC_PIC_TYPE_P};
    for (NV_ENC_PIC_TYPE type : expected) {
        NV_ENC_MAP_INPUT_RESOURCE map{NV_ENC_MAP_INPUT_RESOURCE_VER, registration.registeredResource, nullptr, 0};
        ASSERT_EQ(list.nvEncMapInputResource(session, &map), NV_ENC_SUCCESS);
        // The second map uses a copy, so whatever the refused call writes cannot disturb the
        // handle in map that the encode and unmap calls need.
        NV_ENC_MAP_INPUT_RESOURCE again = map;
        EXPECT_EQ(list.nvEncMapInputResource(session, &again), NV_ENC_ERR_MAP_FAILED);
        NV_ENC_PIC_PARAMS picture{};
        picture.version = NV_ENC_PIC_PARAMS_VER;
        picture.inputWidth = 64;
        picture.inputHeight = 48;
        picture.inputBuffer = map.mappedResource;
        picture.outputBitstream = bitstream.bitstreamBuffer;
        picture.bufferFmt = NV_ENC_BUFFER_FORMAT_ABGR;
        picture.pictureStruct = NV_ENC_PIC_STRUCT_FRAME;
        ASSERT_EQ(list.nvEncEncodePicture(session, &picture), NV_ENC_SUCCESS);
        NV_ENC_LOCK_BITSTREAM lock{};
        lock.version = NV_ENC_LOCK_BITSTREAM_VER;
        lock.outputBitstream = bitstream.bitstreamBuffer;
        // The encoder is synchronous, so the packet can be locked as soon as the encode call
        // returns, with no event to wait for.
        ASSERT_EQ(list.nvEncLockBitstream(session, &lock), NV_ENC_SUCCESS);
        EXPECT_GT(lock.bitstreamSizeInBytes, 0u);
        EXPECT_EQ(lock.pictureType, type);
        // A locked bitstream is neither written nor locked again.
        EXPECT_EQ(list.nvEncEncodePicture(session, &picture), NV_ENC_ERR_LOCK_BUSY);
        EXPECT_EQ(list.nvEncLockBitstream(session, &lock), NV_ENC_ERR_LOCK_BUSY);
        EXPECT_EQ(list.nvEncUnlockBitstream(session, bitstream.bitstreamBuffer), NV_ENC_SUCCESS);
        EXPECT_EQ(list.nvEncUnmapInputResource(session, map.mappedResource), NV_ENC_SUCCESS);
        EXPECT_EQ(list.nvEncUnmapInputResource(session, map.mappedResource), NV_ENC_ERR_RESOURCE_NOT_MAPPED);
        // An unmapped input is not encoded.
        EXPECT_EQ(list.nvEncEncodePicture(session, &picture), NV_ENC_ERR_RESOURCE_NOT_MAPPED);
    }
    // The end of the stream needs only the version and the flag. No input or bitstream is given,
    // and it succeeds although the input is no longer mapped.
    NV_ENC_PIC_PARAMS end{};
    end.version = NV_ENC_PIC_PARAMS_VER;
    end.encodePicFlags = NV_ENC_PIC_FLAG_EOS;
    EXPECT_EQ(list.nvEncEncodePicture(session, &end), NV_ENC_SUCCESS);

    EXPECT_EQ(list.nvEncUnregisterResource(session, registration.registeredResource), NV_ENC_SUCCESS);
    EXPECT_EQ(list.nvEncUnregisterResource(session, registration.registeredResource), NV_ENC_ERR_RESOURCE_NOT_REGISTERED);
    EXPECT_EQ(list.nvEncDestroyBitstreamBuffer(session, bitstream.bitstreamBuffer), NV_ENC_SUCCESS);
    const encoderapi::StandInCounters& c = encoderapi::Counters();
    // Refused calls are not counted. The three rounds made six map and six unmap calls, half of
    // them refused, and one of the four registrations succeeded.
    EXPECT_EQ(c.inputsMapped, 3);
    EXPECT_EQ(c.inputsUnmapped, 3);
    EXPECT_EQ(c.resourcesRegistered, 1);
    EXPECT_EQ(c.resourcesUnregistered, 1);
    EXPECT_EQ(c.bitstreamsCreated, c.bitstreamsDestroyed);
}

TEST_F(SoftwareEncoderApi, AScriptedFailureAnswersOnlyItsCall) {
    Open();
    NV_ENC_CAPS_PARAM caps{NV_ENC_CAPS_PARAM_VER, NV_ENC_CAPS_ASYNC_ENCODE_SUPPORT};
    int value = 0;
    // Calls are counted from 1, so the 2 picks the second call; the first and third are answered
    // normally.
    encoderapi::ScriptFailure("nvEncGetEncodeCaps", 2, NV_ENC_ERR_LOCK_BUSY);
    EXPECT_EQ(list.nvEncGetEncodeCaps(session, NV_ENC_CODEC_H264_GUID, &caps, &value), NV_ENC_SUCCESS);
    EXPECT_EQ(list.nvEncGetEncodeCaps(session, NV_ENC_CODEC_H264_GUID, &caps, &value), NV_ENC_ERR_LOCK_BUSY);
    EXPECT_EQ(list.nvEncGetEncodeCaps(session, NV_ENC_CODEC_H264_GUID, &caps, &value), NV_ENC_SUCCESS);
    // The call that was made to fail is counted as well.
    EXPECT_EQ(encoderapi::CallCount("nvEncGetEncodeCaps"), 3);
}

}  // namespace
