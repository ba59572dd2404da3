// Every call of the encoder library and the device memory failing once in
// a whole session: a failure that matters raises with the call's text and
// status, a failure while releasing is logged, and what was made is
// released either way.
#include <gtest/gtest.h>

#include "StreamCheck.h"
#include "capture/encoderapi/StandInScript.h"
#include "support/LogCapture.h"

using namespace encodertest;

namespace {

using NvEncoderFaults = StandInTest;

// Make, encode two pictures, end and close a session, as the texture encoder does.
void RunSession() {
    // A local object, so an exception from any later step destroys the encoder before RunSession
    // is left.
    NvEncoderCuda encoder(CurrentContext(), 64, 48, NV_ENC_BUFFER_FORMAT_ABGR);
    NV_ENC_INITIALIZE_PARAMS params;
    NV_ENC_CONFIG config;
    RecorderParams(encoder, params, config, 64, 48, 1000000);
    encoder.CreateEncoder(&params);
    Packets packets;
    // Two pictures make two nvEncEncodePicture calls, and EndEncode makes the third to send the
    // end of stream. The fault table counts on this order.
    for (int i = 0; i < 2; ++i) {
        WriteInput(encoder, GradientPicture(64, 48, i), 64, 48);
        encoder.EncodeFrame(packets);
    }
    encoder.EndEncode(packets);
    encoder.CloseEncoder();
}

// One row of the table: which call fails, with what status, and what the session must show for it.
// When both texts are empty, the session has to run to its end without an exception and release
// everything.
struct Fault {
    const char* entry;
    // Counted from 1 within one session, so call 3 of nvEncEncodePicture is the one that ends the
    // stream.
    int callNumber;
    int status;
    // The start of the raised message; empty when the session goes on.
    std::string raised;
    // The code the exception carries, which can differ from the scripted status: a CUDA failure of
    // 2 arrives as 20. It is compared only when a message is expected.
    NVENCSTATUS raisedStatus;
    // A log line a release failure leaves; empty when none.
    std::string logged;
};

// The raised text goes on after "at "; the table stops there because only the start is compared.
const std::string ReturnedError10 = " returned error 10 at ";

TEST_F(NvEncoderFaults, EveryCallFailingOnceRaisesItsTextOrIsLoggedAndReleasesAll) {
    // The rows follow the session: loading and opening, buffers, encoding, then release. Failures
    // in the last group must not raise, only leave a log line, since the encoder is already being
    // taken down. A new library call in the session needs a row here to be covered.
    const Fault faults[] = {
        {"NvEncodeAPIGetMaxSupportedVersion", 1, 10,
         "NvEncoder::LoadNvEncApi : NvEncodeAPIGetMaxSupportedVersion(&version)" + ReturnedError10, 10, ""},
        {"NvEncodeAPICreateInstance", 1, 10, "NvEncoder::LoadNvEncApi : NvEncodeAPICreateInstance(&m_nvenc)" + ReturnedError10,
         10, ""},
        {"nvEncOpenEncodeSessionEx", 1, 10,
         "NvEncoder::NvEncoder : m_nvenc.nvEncOpenEncodeSessionEx(&encodeSessionExParams, &hEncoder)" + ReturnedError10,
         10, ""},
        {"nvEncGetEncodeCaps", 1, 10, "", 0, ""},
        {"nvEncGetEncodePresetConfig", 1, 10, "", 0, ""},
        {"nvEncInitializeEncoder", 1, 10,
         "NvEncoder::CreateEncoder : m_nvenc.nvEncInitializeEncoder(m_hEncoder, &m_initializeParams)" + ReturnedError10,
         10, ""},
        {"nvEncRegisterAsyncEvent", 1, 10, "", 0, ""},
        {"nvEncCreateBitstreamBuffer", 1, 10,
         "NvEncoder::InitializeBitstreamBuffer : m_nvenc.nvEncCreateBitstreamBuffer(m_hEncoder, &createBitstreamBuffer)" +
             ReturnedError10,
         10, ""},
        {"cuCtxPushCurrent_v2", 1, CUDA_ERROR_OUT_OF_MEMORY,
         "NvEncoderCuda::AllocateInputBuffers : CUDA driver API error CUDA_ERROR_OUT_OF_MEMORY at ", 20, ""},
        {"cuMemAllocPitch_v2", 1, CUDA_ERROR_OUT_OF_MEMORY,
         "NvEncoderCuda::AllocateInputBuffers : CUDA driver API error CUDA_ERROR_OUT_OF_MEMORY at ", 20, ""},
        {"cuCtxPopCurrent_v2", 1, CUDA_ERROR_OUT_OF_MEMORY,
         "NvEncoderCuda::AllocateInputBuffers : CUDA driver API error CUDA_ERROR_OUT_OF_MEMORY at ", 20, ""},
        {"nvEncRegisterResource", 1, 10,
         "NvEncoder::RegisterResource : m_nvenc.nvEncRegisterResource(m_hEncoder, &registerResource)" + ReturnedError10,
         10, ""},
        {"nvEncMapInputResource", 1, 10,
         "NvEncoder::MapResources : m_nvenc.nvEncMapInputResource(m_hEncoder, &mapInputResource)" + ReturnedError10, 10,
         ""},
        {"nvEncEncodePicture", 1, 10, "NvEncoder::EncodeFrame : nvEncEncodePicture API failed at ", 10, ""},
        {"nvEncEncodePicture", 3, 10,
         "NvEncoder::SendEOS : m_nvenc.nvEncEncodePicture(m_hEncoder, &picParams)" + ReturnedError10, 10, ""},
        {"nvEncLockBitstream", 1, 10,
         "NvEncoder::GetEncodedPacket : m_nvenc.nvEncLockBitstream(m_hEncoder, &lockBitstreamData)" + ReturnedError10,
         10, ""},
        {"nvEncUnlockBitstream", 1, 10,
         "NvEncoder::GetEncodedPacket : m_nvenc.nvEncUnlockBitstream(m_hEncoder, lockBitstreamData.outputBitstream)" +
             ReturnedError10,
         10, ""},
        {"nvEncUnmapInputResource", 1, 10,
         "NvEncoder::GetEncodedPacket : m_nvenc.nvEncUnmapInputResource(m_hEncoder, m_vMappedInputBuffers[m_iGot % "
         "m_nEncoderBuffer])" +
             ReturnedError10,
         10, ""},
        {"nvEncUnregisterResource", 1, 10, "", 0,
         "m_nvenc.nvEncUnregisterResource returned error 10 while releasing the encoder"},
        {"nvEncDestroyBitstreamBuffer", 1, 10, "", 0,
         "m_nvenc.nvEncDestroyBitstreamBuffer returned error 10 while releasing the encoder"},
        {"nvEncUnregisterAsyncEvent", 1, 10, "", 0,
         "m_nvenc.nvEncUnregisterAsyncEvent returned error 10 while releasing the encoder"},
        {"nvEncDestroyEncoder", 1, 10, "", 0, "m_nvenc.nvEncDestroyEncoder returned error 10 while releasing the encoder"},
        {"cuMemFree_v2", 1, CUDA_ERROR_OUT_OF_MEMORY, "", 0, "cuMemFree_v2 returned error 2 while releasing the encoder"},
    };
    for (const Fault& fault : faults) {
        // Two rows share the entry nvEncEncodePicture, so the call number is needed to tell their
        // failures apart.
        SCOPED_TRACE(std::string(fault.entry) + " call " + std::to_string(fault.callNumber));
        // The script and the counters outlast a session. Without both resets, an old fault could
        // strike again and call numbers would go on from the previous row.
        encoderapi::ClearScript();
        encoderapi::ResetCounters();
        encoderapi::ScriptFailure(fault.entry, fault.callNumber, fault.status);
        // Made anew for each row, so that a line logged for an earlier fault cannot satisfy this
        // one.
        testsupport::LogCapture log;
        std::string raised;
        NVENCSTATUS raisedStatus = 0;
        try {
            RunSession();
        } catch (const NVENCException& exception) {
            raised = exception.what();
            raisedStatus = exception.getErrorCode();
        }
        // Guards the rows that expect no exception: if the session stopped making the call, they
        // would pass without having tested anything.
        EXPECT_GE(encoderapi::CallCount(fault.entry), fault.callNumber) << "the fault was never reached";
        if (fault.raised.empty()) {
            EXPECT_EQ(raised, "");
        } else {
            // rfind from position 0 returns 0 only when the message starts with the expected text.
            EXPECT_EQ(raised.rfind(fault.raised, 0), 0u) << raised;
            EXPECT_EQ(raisedStatus, fault.raisedStatus);
        }
        if (!fault.logged.empty()) {
            // A refused release leaves its counter unbalanced, so these rows are judged by the log
            // line and not by the counters.
            EXPECT_TRUE(log.HasMessage(fault.logged)) << fault.logged;
        } else {
            // A release the library refused keeps what it held; everything
            // else is released.
            ExpectCountersBalanced();
        }
    }
}

}  // namespace
