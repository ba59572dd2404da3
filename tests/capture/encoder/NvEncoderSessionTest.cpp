// The encoder session's construction, parameters, checks and buffer ring,
// over the software library and scripted stand-ins of it.
#include <gtest/gtest.h>

#include <fstream>
#include <cstdlib>

#include "StreamCheck.h"
#include "capture/encoderapi/StandInScript.h"

using namespace encodertest;

namespace {

using NvEncoderSession = StandInTest;

// The status and message of what `body` raised; status -1 when nothing.
struct Raised {
    // Zero is NV_ENC_SUCCESS, so the default of -1 keeps a body that returned normally apart from
    // one that raised, and makes a comparison with an expected error code fail.
    NVENCSTATUS status = -1;
    std::string message;
};

// Runs the body once and catches NVENCException alone; an exception of another type passes through
// and fails the test.
template <typename Body>
Raised RaisedBy(Body body) {
    try {
        body();
    } catch (const NVENCException& exception) {
        return {exception.getErrorCode(), exception.what()};
    }
    return {};
}

// The line the message's " at <file>:<line>" names, read from the source.
std::string SourceLineOf(const std::string& message) {
    // Both searches run from the end because the text before the position may itself hold colons,
    // as in "NvEncoder::GetWidthInBytes". The file name lies between the last " at " and the last
    // colon, the line number behind that colon.
    const std::size_t at = message.rfind(" at ");
    const std::size_t colon = message.rfind(':');
    if (at == std::string::npos || colon == std::string::npos || colon < at) return "";
    const std::string file = message.substr(at + 4, colon - at - 4);
    // atoi yields 0 when no digits follow the colon, and the return below turns that into an empty
    // string.
    const int number = std::atoi(message.c_str() + colon + 1);
    std::ifstream source(std::string(VELKORA_TEST_DATA_DIR) + "/../../src/capture/encoder/" + file);
    std::string line;
    // The loop needs no body since each pass overwrites the line: for number 3 it reads three
    // lines and leaves the third, counting from 1.
    for (int i = 0; i < number && std::getline(source, line); ++i) {
    }
    return number > 0 ? line : "";
}

// Constructs the encoder on the current context but leaves it uncreated; a test still has to fill
// the parameters and call CreateEncoder before a frame can be encoded.
std::unique_ptr<NvEncoderCuda> MakeEncoder(std::uint32_t width = 64, std::uint32_t height = 48,
                                           NV_ENC_BUFFER_FORMAT format = NV_ENC_BUFFER_FORMAT_ABGR) {
    return std::make_unique<NvEncoderCuda>(CurrentContext(), width, height, format);
}

struct FormatRow {
    NV_ENC_BUFFER_FORMAT format;
    std::uint32_t widthInBytes;  // of width 100
    std::uint32_t chromaPlanes;
    std::uint32_t chromaPitch;   // of pitch 257
    std::uint32_t chromaHeight;  // of height 51
    // Byte offsets from the start of the buffer. The luma plane at 0 is not listed, so the packed
    // formats have an empty list.
    std::vector<std::uint32_t> offsets;  // of pitch 257, height 51
};

TEST(NvEncoderBufferFormats, EveryFormatHasItsSizes) {
    // Both inputs are odd so that halving has to round up: a pitch of 257 gives a chroma pitch of
    // 129, and a height of 51 gives 26. The second chroma plane of YV12 thus starts at 257 x 51 +
    // 129 x 26 = 16461. NV12 interleaves its chroma in one plane, which keeps the full pitch.
    const std::uint32_t p = 257, h = 51;
    const FormatRow rows[] = {
        {NV_ENC_BUFFER_FORMAT_NV12, 100, 1, p, 26, {p * h}},
        {NV_ENC_BUFFER_FORMAT_YV12, 100, 2, 129, 26, {p * h, p * h + 129 * 26}},
        {NV_ENC_BUFFER_FORMAT_IYUV, 100, 2, 129, 26, {p * h, p * h + 129 * 26}},
        {NV_ENC_BUFFER_FORMAT_YUV444, 100, 2, p, h, {p * h, 2 * p * h}},
        {NV_ENC_BUFFER_FORMAT_YUV420_10BIT, 200, 1, p, 26, {p * h}},
        {NV_ENC_BUFFER_FORMAT_YUV444_10BIT, 200, 2, p, h, {p * h, 2 * p * h}},
        {NV_ENC_BUFFER_FORMAT_ARGB, 400, 0, 0, 0, {}},
        {NV_ENC_BUFFER_FORMAT_ARGB10, 400, 0, 0, 0, {}},
        {NV_ENC_BUFFER_FORMAT_AYUV, 400, 0, 0, 0, {}},
        {NV_ENC_BUFFER_FORMAT_ABGR, 400, 0, 0, 0, {}},
        {NV_ENC_BUFFER_FORMAT_ABGR10, 400, 0, 0, 0, {}},
    };
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(row.format);
        EXPECT_EQ(NvEncoder::GetWidthInBytes(row.format, 100), row.widthInBytes);
        EXPECT_EQ(NvEncoder::GetNumChromaPlanes(row.format), row.chromaPlanes);
        EXPECT_EQ(NvEncoder::GetChromaPitch(row.format, p), row.chromaPitch);
        EXPECT_EQ(NvEncoder::GetChromaHeight(row.format, h), row.chromaHeight);
        EXPECT_EQ(NvEncoder::GetChromaSubPlaneOffsets(row.format, p, h), row.offsets);
    }
}

TEST(NvEncoderBufferFormats, AnUnknownFormatIsRefusedByTheHelperNamed) {
    const NV_ENC_BUFFER_FORMAT unknown = 0x2;
    // The calls are wrapped in functions so that they wait until RaisedBy runs them inside its try
    // block.
    const std::pair<const char*, std::function<void()>> helpers[] = {
        {"NvEncoder::GetWidthInBytes", [&] { NvEncoder::GetWidthInBytes(unknown, 10); }},
        {"NvEncoder::GetNumChromaPlanes", [&] { NvEncoder::GetNumChromaPlanes(unknown); }},
        {"NvEncoder::GetChromaPitch", [&] { NvEncoder::GetChromaPitch(unknown, 10); }},
        {"NvEncoder::GetChromaHeight", [&] { NvEncoder::GetChromaHeight(unknown, 10); }},
        {"NvEncoder::GetChromaSubPlaneOffsets", [&] { NvEncoder::GetChromaSubPlaneOffsets(unknown, 10, 10); }},
    };
    for (const auto& [name, call] : helpers) {
        const Raised raised = RaisedBy(call);
        EXPECT_EQ(raised.status, NV_ENC_ERR_INVALID_PARAM) << name;
        // With position 0, rfind can match at the start alone, so this is a starts-with test. The
        // line number after the colon is left open, which lets NvEncoder.cpp change without
        // breaking the expectation.
        EXPECT_EQ(raised.message.rfind(std::string(name) + " : Invalid Buffer format at NvEncoder.cpp:", 0), 0u)
            << raised.message;
        // Checks the number left open above: the source line it names must hold the text, which
        // fails if the position came from somewhere other than the throwing statement.
        EXPECT_NE(SourceLineOf(raised.message).find("Invalid Buffer format"), std::string::npos) << raised.message;
    }
}

TEST_F(NvEncoderSession, AMissingLibraryIsRefusedWithItsText) {
    // An empty optional stands for a library that cannot be opened. The replacement loader stays
    // in force until the fixture's TearDown resets it.
    SetEncoderApiLoader([](const char* fileName) -> std::optional<EncoderApiLibrary> {
        EXPECT_STREQ(fileName, "nvEncodeAPI64.dll");
        return std::nullopt;
    });
    const Raised raised = RaisedBy([] { MakeEncoder(); });
    EXPECT_EQ(raised.status, NV_ENC_ERR_NO_ENCODE_DEVICE);
    EXPECT_EQ(raised.message.rfind("NvEncoder::LoadNvEncApi : NVENC library file is not found. Please ensure NV "
                                   "driver is installed at NvEncoder.cpp:", 0),
              0u)
        << raised.message;
}

TEST_F(NvEncoderSession, ALibraryOfAnOlderInterfaceIsRefused) {
    // Scripted before construction, because the version is compared while the encoder is being
    // constructed.
    encoderapi::ScriptMaxSupportedVersion(130);
    const Raised raised = RaisedBy([] { MakeEncoder(); });
    EXPECT_EQ(raised.status, NV_ENC_ERR_INVALID_VERSION);
    EXPECT_NE(raised.message.find(" : Current Driver Version does not support this NvEncodeAPI version, please "
                                  "upgrade driver at "),
              std::string::npos)
        << raised.message;
    // The comparison comes before a session is opened, so the refusal leaves none to destroy.
    EXPECT_EQ(encoderapi::Counters().sessionsOpened, 0);
}

TEST_F(NvEncoderSession, ALibraryWithoutItsInstanceEntryIsRefused) {
    SetEncoderApiLoader([](const char*) -> std::optional<EncoderApiLibrary> {
        // A copy of the working library loses one entry, so loading succeeds and the refusal has
        // to come from the check of that entry.
        EncoderApiLibrary library = SoftwareEncoderApiLibrary();
        library.NvEncodeAPICreateInstance = nullptr;
        return library;
    });
    const Raised raised = RaisedBy([] { MakeEncoder(); });
    EXPECT_EQ(raised.status, NV_ENC_ERR_NO_ENCODE_DEVICE);
    EXPECT_NE(raised.message.find("Cannot find NvEncodeAPICreateInstance() entry in NVENC library"), std::string::npos);
}

TEST_F(NvEncoderSession, ANullContextIsRefusedBeforeASessionIsOpened) {
    // The constructor throws, so no NvEncoderCuda comes to exist and its destructor does not run.
    // The zero session count below shows that the context is checked before the library is asked
    // for a session.
    const Raised raised = RaisedBy([] { NvEncoderCuda(nullptr, 64, 48, NV_ENC_BUFFER_FORMAT_ABGR); });
    EXPECT_EQ(raised.status, NV_ENC_ERR_INVALID_DEVICE);
    EXPECT_EQ(raised.message.rfind("NvEncoderCuda::NvEncoderCuda : Invalid Cuda Context at NvEncoderCuda.cpp:", 0), 0u)
        << raised.message;
    EXPECT_EQ(encoderapi::Counters().sessionsOpened, 0);
}

TEST_F(NvEncoderSession, DefaultParametersAreTheLowLatencyConstantQpSession) {
    auto encoder = MakeEncoder(640, 360);
    NV_ENC_INITIALIZE_PARAMS params{};
    NV_ENC_CONFIG config{};
    // The pointer has to be set before the call, which keeps it while clearing and refilling the
    // other fields.
    params.encodeConfig = &config;
    params.encodeWidth = 7;  // overwritten: the structures start from zero
    encoder->CreateDefaultEncoderParams(&params, NV_ENC_CODEC_H264_GUID, NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID);
    EXPECT_EQ(params.version, 0xf0050009u);
    EXPECT_EQ(config.version, 0xf0070009u);
    EXPECT_EQ(params.encodeConfig, &config);
    EXPECT_TRUE(params.encodeGUID == NV_ENC_CODEC_H264_GUID);
    EXPECT_TRUE(params.presetGUID == NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID);
    EXPECT_EQ(params.encodeWidth, 640u);
    EXPECT_EQ(params.encodeHeight, 360u);
    EXPECT_EQ(params.darWidth, 640u);
    EXPECT_EQ(params.maxEncodeHeight, 360u);
    EXPECT_EQ(params.frameRateNum, 30u);
    EXPECT_EQ(params.frameRateDen, 1u);
    EXPECT_EQ(params.enablePTD, 1u);
    EXPECT_EQ(params.enableEncodeAsync, 0u);
    // An interval of 1 means no B pictures, so a frame can be encoded without waiting for a later
    // one; qpInterB is filled in all the same.
    EXPECT_EQ(config.frameIntervalP, 1);
    // The all-ones value is NVENC_INFINITE_GOPLENGTH: no periodic key picture is asked for, and
    // idrPeriod below has to agree with it.
    EXPECT_EQ(config.gopLength, 0xffffffffu);
    EXPECT_EQ(config.rcParams.rateControlMode, NV_ENC_PARAMS_RC_CONSTQP);
    EXPECT_EQ(config.rcParams.constQP.qpInterP, 28u);
    EXPECT_EQ(config.rcParams.constQP.qpInterB, 31u);
    EXPECT_EQ(config.rcParams.constQP.qpIntra, 25u);
    EXPECT_EQ(config.rcParams.lookaheadDepth, 0);
    EXPECT_EQ(config.encodeCodecConfig.h264Config.idrPeriod, 0xffffffffu);

    NV_ENC_INITIALIZE_PARAMS* none = nullptr;
    EXPECT_EQ(RaisedBy([&] { encoder->CreateDefaultEncoderParams(none, NV_ENC_CODEC_H264_GUID,
                                                                 NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID); })
                  .status,
              NV_ENC_ERR_INVALID_PTR);
}

struct CreateCase {
    const char* name;
    NV_ENC_BUFFER_FORMAT format;
    // Applied after the defaults and before CreateEncoder, so a case starts from complete
    // parameters and spoils just what it names. The 10-bit H.264 case changes nothing, because its
    // format alone conflicts with the codec.
    std::function<void(NV_ENC_INITIALIZE_PARAMS&, NV_ENC_CONFIG&)> change;
    // The table writes these as numbers: 8 is NV_ENC_ERR_INVALID_PARAM and 6 is
    // NV_ENC_ERR_INVALID_PTR.
    NVENCSTATUS status;
    std::string message;
};

TEST_F(NvEncoderSession, CreateEncoderChecksInOrderBeforeTheLibraryIsAsked) {
    const CreateCase cases[] = {
        {"width 0", NV_ENC_BUFFER_FORMAT_ABGR, [](auto& p, auto&) { p.encodeWidth = 0; }, 8,
         "Invalid encoder width and height"},
        {"height 0 and a bad codec", NV_ENC_BUFFER_FORMAT_ABGR,
         [](auto& p, auto&) {
             // Two faults at once pin the order of the checks: the size message has to win over
             // the codec message.
             p.encodeHeight = 0;
             // A preset's GUID is well formed but names no codec.
             p.encodeGUID = NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID;
         },
         8, "Invalid encoder width and height"},
        {"codec", NV_ENC_BUFFER_FORMAT_ABGR, [](auto& p, auto&) { p.encodeGUID = NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID; },
         8, "Invalid codec guid"},
        {"10-bit H.264", NV_ENC_BUFFER_FORMAT_YUV420_10BIT, [](auto&, auto&) {}, 8,
         "10-bit format isn't supported by H264 encoder"},
        {"4:4:4 H.264 in 4:2:0", NV_ENC_BUFFER_FORMAT_YUV444,
         [](auto&, auto& c) { c.encodeCodecConfig.h264Config.chromaFormatIDC = 1; }, 8, "Invalid ChromaFormatIDC"},
        {"10-bit HEVC in 8 bits", NV_ENC_BUFFER_FORMAT_YUV420_10BIT,
         [](auto& p, auto& c) {
             // The defaults were filled for H.264 and encodeCodecConfig is a union, so after the
             // switch of codec the HEVC field under test has to be written explicitly.
             p.encodeGUID = NV_ENC_CODEC_HEVC_GUID;
             c.encodeCodecConfig.hevcConfig.pixelBitDepthMinus8 = 0;
         },
         8, "Invalid PixelBitdepth"},
        {"4:4:4 HEVC in 4:2:0", NV_ENC_BUFFER_FORMAT_YUV444,
         [](auto& p, auto& c) {
             p.encodeGUID = NV_ENC_CODEC_HEVC_GUID;
             // In chroma_format_idc 1 means 4:2:0 and 3 means 4:4:4, so this value contradicts the
             // 4:4:4 input format.
             c.encodeCodecConfig.hevcConfig.chromaFormatIDC = 1;
         },
         8, "Invalid ChromaFormatIDC"},
        {"no configuration", NV_ENC_BUFFER_FORMAT_ABGR, [](auto& p, auto&) { p.encodeConfig = nullptr; }, 6,
         "Invalid NV_ENC_INITIALIZE_PARAMS ptr"},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        encoderapi::ClearScript();
        // The encoder is destroyed at the end of the pass even though CreateEncoder raised, which
        // the balance check after the loop relies on.
        auto encoder = MakeEncoder(64, 48, c.format);
        NV_ENC_INITIALIZE_PARAMS params{};
        NV_ENC_CONFIG config{};
        params.encodeConfig = &config;
        encoder->CreateDefaultEncoderParams(&params, NV_ENC_CODEC_H264_GUID, NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID);
        c.change(params, config);
        const Raised raised = RaisedBy([&] { encoder->CreateEncoder(&params); });
        EXPECT_EQ(raised.status, c.status);
        EXPECT_EQ(raised.message.rfind("NvEncoder::CreateEncoder : " + c.message + " at NvEncoder.cpp:", 0), 0u)
            << raised.message;
        EXPECT_NE(SourceLineOf(raised.message).find(c.message), std::string::npos) << raised.message;
        // Zero calls show that the refusal came from the encoder class's own checks and not from
        // the library.
        EXPECT_EQ(encoderapi::CallCount("nvEncInitializeEncoder"), 0);
    }
    EXPECT_EQ(RaisedBy([] { MakeEncoder()->CreateEncoder(nullptr); }).status, NV_ENC_ERR_INVALID_PTR);
    ExpectCountersBalanced();
}

TEST_F(NvEncoderSession, TheLibraryRefusingHevcIsReportedWithTheCallText) {
    auto encoder = MakeEncoder();
    NV_ENC_INITIALIZE_PARAMS params{};
    NV_ENC_CONFIG config{};
    params.encodeConfig = &config;
    // HEVC with its own defaults gets past the checks of CreateEncoder, so the error below comes
    // from the library call.
    encoder->CreateDefaultEncoderParams(&params, NV_ENC_CODEC_HEVC_GUID, NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID);
    const Raised raised = RaisedBy([&] { encoder->CreateEncoder(&params); });
    EXPECT_EQ(raised.status, NV_ENC_ERR_UNSUPPORTED_PARAM);
    // For a failed library call the message holds the call as written in the source and the
    // numeric status, here 12 for NV_ENC_ERR_UNSUPPORTED_PARAM. Renaming a member used in that
    // call changes this text.
    EXPECT_EQ(raised.message.rfind("NvEncoder::CreateEncoder : m_nvenc.nvEncInitializeEncoder(m_hEncoder, "
                                   "&m_initializeParams) returned error 12 at NvEncoder.cpp:",
                                   0),
              0u)
        << raised.message;
    EXPECT_NE(SourceLineOf(raised.message).find("nvEncInitializeEncoder"), std::string::npos) << raised.message;
}

TEST_F(NvEncoderSession, ARateControlTheLibraryLacksIsRefused) {
    auto encoder = MakeEncoder();
    NV_ENC_INITIALIZE_PARAMS params{};
    NV_ENC_CONFIG config{};
    params.encodeConfig = &config;
    encoder->CreateDefaultEncoderParams(&params, NV_ENC_CODEC_H264_GUID, NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID);
    // Set after the defaults, which would put constant QP back.
    config.rcParams.rateControlMode = NV_ENC_PARAMS_RC_MODE(2);
    EXPECT_EQ(RaisedBy([&] { encoder->CreateEncoder(&params); }).status, NV_ENC_ERR_UNSUPPORTED_PARAM);
}

TEST_F(NvEncoderSession, AnEncoderNeverCreatedRefusesToEncodeAndToEnd) {
    {
        // The encoder lives in an inner block so that its destructor has run before the counters
        // are compared.
        auto encoder = MakeEncoder();
        EXPECT_EQ(RaisedBy([&] { encoder->NextInputFrame(); }).status, NV_ENC_ERR_NO_ENCODE_DEVICE);
        // One stale packet goes in, so the empty list below proves that EndEncode clears the list
        // even when it raises.
        Packets packets{{1, 2, 3}};
        const Raised ended = RaisedBy([&] { encoder->EndEncode(packets); });
        EXPECT_EQ(ended.status, NV_ENC_ERR_ENCODER_NOT_INITIALIZED);
        EXPECT_NE(ended.message.find("NvEncoder::EndEncode : Encoder device not initialized at "), std::string::npos);
        EXPECT_TRUE(packets.empty());
        // EncodeFrame reports the missing creation under another status than EndEncode does, so a
        // caller cannot test for one code.
        const Raised encoded = RaisedBy([&] { encoder->EncodeFrame(packets); });
        EXPECT_EQ(encoded.status, NV_ENC_ERR_NO_ENCODE_DEVICE);
        EXPECT_NE(encoded.message.find("NvEncoder::EncodeFrame : Encoder device not found at "), std::string::npos);
    }
    ExpectCountersBalanced();
}

TEST_F(NvEncoderSession, AOneSlotRingEncodesEveryFrameFromSlotZeroAndReturnsItAtOnce) {
    {
        auto encoder = MakeEncoder(64, 48);
        NV_ENC_INITIALIZE_PARAMS params{};
        NV_ENC_CONFIG config{};
        params.encodeConfig = &config;
        encoder->CreateDefaultEncoderParams(&params, NV_ENC_CODEC_H264_GUID, NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID);
        encoder->CreateEncoder(&params);
        // An assertion and not an expectation, since the pointer and mapping checks below presume
        // a single slot.
        ASSERT_EQ(encoder->GetEncoderBufferCount(), 1);
        EXPECT_EQ(encoderapi::Counters().bitstreamsCreated, 1);
        EXPECT_EQ(encoderapi::Counters().deviceAllocations, 1);

        const EncoderInputFrame* first = encoder->NextInputFrame();
        EXPECT_EQ(first->pitch, 256u);  // 64 x 4 bytes, rounded up to 256
        EXPECT_EQ(first->bufferFormat, NV_ENC_BUFFER_FORMAT_ABGR);
        EXPECT_EQ(first->numChromaPlanes, 0u);
        Packets packets;
        WriteInput(*encoder, GradientPicture(64, 48, 0), 64, 48);
        encoder->EncodeFrame(packets);
        EXPECT_EQ(packets.size(), 1u);
        // With one slot the ring comes round after a single frame, so the same input frame is
        // handed out again and is overwritten by the next picture.
        EXPECT_EQ(encoder->NextInputFrame(), first);
        WriteInput(*encoder, GradientPicture(64, 48, 1), 64, 48);
        encoder->EncodeFrame(packets);
        // Still one packet and not two: EncodeFrame replaces the contents of the list instead of
        // appending to it.
        EXPECT_EQ(packets.size(), 1u);
        // Two frames make two mappings, and neither is still held once EncodeFrame has returned.
        EXPECT_EQ(encoderapi::Counters().inputsMapped, 2);
        EXPECT_EQ(encoderapi::Counters().inputsUnmapped, 2);
        encoder->EndEncode(packets);
        EXPECT_TRUE(packets.empty());

        NV_ENC_INITIALIZE_PARAMS stored{};
        NV_ENC_CONFIG storedConfig{};
        // The caller lends the memory for the configuration; the call copies into it and leaves
        // the pointer aimed at it, not at the encoder's own copy.
        stored.encodeConfig = &storedConfig;
        encoder->GetInitializeParams(&stored);
        EXPECT_EQ(stored.encodeConfig, &storedConfig);
        EXPECT_EQ(stored.encodeWidth, 64u);
        EXPECT_EQ(storedConfig.rcParams.constQP.qpInterP, 28u);
        stored.encodeConfig = nullptr;
        const Raised raised = RaisedBy([&] { encoder->GetInitializeParams(&stored); });
        EXPECT_EQ(raised.status, NV_ENC_ERR_INVALID_PTR);
        EXPECT_NE(raised.message.find("Both pInitializeParams and pInitializeParams->encodeConfig can't be NULL"),
                  std::string::npos);
        // Closing destroys the session at once. The destructor then runs on a closed encoder, and
        // the balance check would expose a second destruction.
        encoder->CloseEncoder();
        EXPECT_EQ(encoderapi::Counters().sessionsDestroyed, 1);
    }
    ExpectCountersBalanced();
}

}  // namespace
