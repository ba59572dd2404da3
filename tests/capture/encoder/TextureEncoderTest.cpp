// The texture encoder under Xvfb: OpenGL RGBA8 textures read back through
// the interop stand-in, encoded, and decoded again by ffmpeg.
#include <gtest/gtest.h>

#include <set>

#include "StreamCheck.h"
#include "capture/encoder/TextureEncoder.h"
#include "capture/encoderapi/StandInScript.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"

using namespace encodertest;

namespace {

// An immutable GL_RGBA8 texture holding the picture, its row 0 the picture's top row.
class Texture {
public:
    Texture(int width, int height) {
        glCreateTextures(GL_TEXTURE_2D, 1, &name_);
        // Immutable storage fixes the size and format for the life of the name, so a Fill replaces
        // pixels without making a new texture, and an interop registration stays usable.
        glTextureStorage2D(name_, 1, GL_RGBA8, width, height);
    }
    ~Texture() { glDeleteTextures(1, &name_); }
    // A copy would delete the same texture name twice.
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    void Fill(const Picture& picture, int width, int height) {
        // States that the picture's rows follow each other without padding. The setting belongs to
        // the OpenGL context and stays in force after the call.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTextureSubImage2D(name_, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    }
    GLuint Name() const { return name_; }

private:
    GLuint name_ = 0;
};

class TextureEncoderTest : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        // The tests create textures, which needs an OpenGL context, so the window is asked for
        // before the test body runs.
        testsupport::TestWindow();
    }
};

// The encoder is released through its static Destroy and not by delete. unique_ptr skips the
// deleter for null, so a failed Create needs no special care.
struct Deleter {
    void operator()(TextureEncoder* encoder) const { TextureEncoder::Destroy(encoder); }
};
using EncoderHandle = std::unique_ptr<TextureEncoder, Deleter>;

// Brings the two exception types, which offer their text through different methods, to one string.
// An empty result means that nothing was raised; other exception types pass through.
std::string MessageOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const Exception& exception) {
        return exception.Message();
    } catch (const NVENCException& exception) {
        return exception.what();
    }
    return "";
}

// Searches for a part of a message, because encoder messages end in a source line number that the
// tests do not fix.
bool LogHasMessageContaining(const testsupport::LogCapture& log, const std::string& text) {
    for (const std::string& message : log.Messages())
        if (message.find(text) != std::string::npos) return true;
    return false;
}

TEST(TextureEncoderNames, StatusNamesFollowTheStatusesAndUnknownOnesAreSaidSo) {
    EXPECT_STREQ(NvEncStatusName(0), "NV_ENC_SUCCESS");
    EXPECT_STREQ(NvEncStatusName(12), "NV_ENC_ERR_UNSUPPORTED_PARAM");
    EXPECT_STREQ(NvEncStatusName(17), "NV_ENC_ERR_NEED_MORE_INPUT");
    EXPECT_STREQ(NvEncStatusName(19), "NV_ENC_ERR_EVENT_NOT_REGISTERD");
    EXPECT_STREQ(NvEncStatusName(25), "NV_ENC_ERR_RESOURCE_NOT_MAPPED");
    // 25 is the last status with a name, so 26 and -1 test both sides of the range.
    EXPECT_STREQ(NvEncStatusName(26), "Unknown error code");
    EXPECT_STREQ(NvEncStatusName(-1), "Unknown error code");
    // The set drops duplicates, so 26 entries for the statuses 0 to 25 prove that no two share a
    // name.
    std::set<std::string> names;
    for (int status = 0; status <= 25; ++status) names.insert(NvEncStatusName(status));
    EXPECT_EQ(names.size(), 26u);
    EXPECT_EQ(NvOptimusEnablementCuda, 1);
}

TEST(TextureEncoderNames, CudaFailuresCarryTheirContextNumberAndText) {
    EXPECT_NO_THROW(CheckCudaError(cudaSuccess, "Nothing"));
    // The text is built from the caller's context, the numeric code and the runtime's own
    // description of that code.
    EXPECT_EQ(MessageOf([] { CheckCudaError(cudaErrorMemoryAllocation, "Failed to map texture graphics resource"); }),
              "Failed to map texture graphics resource (Error 2: out of memory)");
    EXPECT_EQ(MessageOf([] { CheckCudaError(cudaErrorInvalidValue, "Ctx"); }), "Ctx (Error 1: invalid argument)");
}

TEST_F(TextureEncoderTest, ATextureDecodesToItsPixelsWithRowZeroOnTop) {
    const int width = 320, height = 180, pictures = 5;
    Texture texture(width, height);
    EncoderHandle encoder(TextureEncoder::Create(8294400, width, height));
    ASSERT_TRUE(encoder);
    Packets stream;
    for (int i = 0; i < pictures; ++i) {
        texture.Fill(GradientPicture(width, height, i), width, height);
        const EncodedPackets packets = TextureEncoder::EncodeTexture(encoder.get(), texture.Name(), width, height);
        ASSERT_EQ(packets.size(), 1u);
        stream.push_back(packets[0]);
    }
    // Every frame already gave its packet when it was encoded, so ending the stream has nothing to
    // flush.
    EXPECT_TRUE(TextureEncoder::EndEncode(encoder.get()).empty());
    const std::vector<int> first = NalTypes(stream[0]);
    // Type 5 is an IDR slice, without which a decoder could not start at the first packet.
    EXPECT_NE(std::find(first.begin(), first.end(), 5), first.end());

    const int decoded = DecodeStream(Join(stream), width, height, [&](int index, const Picture& picture) {
        // The pictures differ by their index, so this also catches frames that come back in the
        // wrong order. The limit leaves room for the loss of the encoding, a root mean square
        // error of about 8 levels.
        EXPECT_GE(Psnr(picture, GradientPicture(width, height, index)), 30.0) << "picture " << index;
        // The white block is 32 x 18 pixels here; an inset of 2 on each side leaves 28 x 14 and
        // keeps the blurred edge out of the mean.
        EXPECT_GT(MeanLevel(picture, width, 2, 2, width / 10 - 4, height / 10 - 4), 235.0);
        // The same rectangle at the bottom left has to be darker. A picture turned upside down
        // would put the white block there.
        EXPECT_LT(MeanLevel(picture, width, 2, height - height / 10 + 2, width / 10 - 4, height / 10 - 4), 200.0);
    });
    EXPECT_EQ(decoded, pictures);
    // Destroyed by hand, since the handle would otherwise outlive the balance check.
    encoder.reset();
    ExpectCountersBalanced();
}

TEST_F(TextureEncoderTest, OneSizeKeepsItsSessionAndRegistrationAndANewSizeMakesBoth) {
    Texture small(64, 48), large(96, 64);
    small.Fill(GradientPicture(64, 48, 0), 64, 48);
    large.Fill(GradientPicture(96, 64, 0), 96, 64);
    EncoderHandle encoder(TextureEncoder::Create(1000000, 64, 48));
    ASSERT_TRUE(encoder);
    // A reference, so the later expectations read the current counts without fetching them again.
    const encoderapi::StandInCounters& counters = encoderapi::Counters();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(TextureEncoder::EncodeTexture(encoder.get(), small.Name(), 64, 48).size(), 1u);
    EXPECT_EQ(counters.sessionsOpened, 1);
    EXPECT_EQ(counters.texturesRegistered, 1);
    // Registration happens once per texture and size, while mapping is repeated for each frame and
    // undone before the call returns.
    EXPECT_EQ(counters.texturesMapped, 2);
    EXPECT_EQ(counters.texturesUnmapped, 2);

    const EncodedPackets packets = TextureEncoder::EncodeTexture(encoder.get(), large.Name(), 96, 64);
    EXPECT_EQ(counters.sessionsOpened, 2);
    // The old session is closed when the size changes, so at most one is open at this point.
    EXPECT_EQ(counters.sessionsDestroyed, 1);
    EXPECT_EQ(counters.texturesRegistered, 2);
    // The new session's stream starts anew, with its parameter sets.
    ASSERT_EQ(packets.size(), 1u);
    const std::vector<int> types = NalTypes(packets[0]);
    // Type 7 is a sequence parameter set, which a decoder needs before it can read pictures of the
    // new size.
    EXPECT_NE(std::find(types.begin(), types.end(), 7), types.end());

    // Back to the first size: the small texture keeps its registration, the
    // large one used at that size is registered anew.
    EXPECT_EQ(TextureEncoder::EncodeTexture(encoder.get(), small.Name(), 64, 48).size(), 1u);
    // The session of the first size was not kept for later, so going back to that size opens a
    // third one.
    EXPECT_EQ(counters.sessionsOpened, 3);
    EXPECT_EQ(counters.texturesRegistered, 2);
    // The size asked for, and not the texture's own, decides here: 64 x 48 fits the open session,
    // but this texture was registered for 96 x 64. Its old registration is given up for a new one,
    // hence one unregistration.
    EXPECT_EQ(TextureEncoder::EncodeTexture(encoder.get(), large.Name(), 64, 48).size(), 1u);
    EXPECT_EQ(counters.sessionsOpened, 3);
    EXPECT_EQ(counters.texturesRegistered, 3);
    EXPECT_EQ(counters.texturesUnregistered, 1);
    encoder.reset();
    ExpectCountersBalanced();
}

TEST_F(TextureEncoderTest, ASizeWithoutWidthMakesNoEncoderAndLogsWhy) {
    // Made before Create so that it is listening when the failure is logged.
    testsupport::LogCapture log;
    // The exception from the encoder class does not reach the caller: Create turns it into null
    // and a log message.
    EXPECT_EQ(TextureEncoder::Create(8294400, 0, 1080), nullptr);
    EXPECT_TRUE(LogHasMessageContaining(log, "NvEncoder::CreateEncoder : Invalid encoder width and height at NvEncoder.cpp:"));
    ExpectCountersBalanced();
}

TEST_F(TextureEncoderTest, WithoutTheLibraryNoEncoderIsMade) {
    SetEncoderApiLoader([](const char*) { return std::optional<EncoderApiLibrary>(); });
    testsupport::LogCapture log;
    EXPECT_EQ(TextureEncoder::Create(8294400, 640, 360), nullptr);
    EXPECT_TRUE(LogHasMessageContaining(
        log, "NvEncoder::LoadNvEncApi : NVENC library file is not found. Please ensure NV driver is installed at "));
}

TEST_F(TextureEncoderTest, AFailedSessionForANewSizeIsReportedAndItsFramesRefused) {
    Texture texture(64, 48);
    texture.Fill(GradientPicture(64, 48, 0), 64, 48);
    // The first session has another size, so the encode call below has to create a new one.
    EncoderHandle encoder(TextureEncoder::Create(1000000, 32, 32));
    ASSERT_TRUE(encoder);
    // Scripted after Create, so the failure strikes the session for 64 x 48 and not the first one.
    encoderapi::ScriptFailure("nvEncInitializeEncoder", 1, NV_ENC_ERR_OUT_OF_MEMORY);
    const std::string message = MessageOf([&] { TextureEncoder::EncodeTexture(encoder.get(), texture.Name(), 64, 48); });
    EXPECT_EQ(message.rfind("Failed to create encoder (NvEncoder::CreateEncoder : m_nvenc.nvEncInitializeEncoder(m_hEncoder, "
                            "&m_initializeParams) returned error 10 at NvEncoder.cpp:",
                            0),
              0u)
        << message;
    EXPECT_NE(message.find(", error 10 = NV_ENC_ERR_OUT_OF_MEMORY)"), std::string::npos) << message;
    // This time the message carries no cause. The failed size is remembered and refused without
    // asking the library again, which would now succeed because the scripted failure is used up.
    EXPECT_EQ(MessageOf([&] { TextureEncoder::EncodeTexture(encoder.get(), texture.Name(), 64, 48); }),
              "Failed to create encoder");
    // Another size tries again.
    EXPECT_EQ(TextureEncoder::EncodeTexture(encoder.get(), texture.Name(), 32, 32).size(), 1u);
    encoder.reset();
    ExpectCountersBalanced();
}

struct InteropFault {
    const char* call;
    // Compared as a prefix, because the encoder's own message goes on with a line number.
    std::string message;
    // Whether the next frame encodes: false where the failure leaves the
    // texture mapped (its unmapping is what failed).
    bool nextFrameEncodes;
};

TEST_F(TextureEncoderTest, EveryInteropCallFailingOnceRaisesItsContextAndTheNextFrameEncodes) {
    const InteropFault faults[] = {
        {"cudaGraphicsGLRegisterImage", "Failed to register texture as graphics resource (Error 2: out of memory)", true},
        {"cudaGraphicsMapResources", "Failed to map texture graphics resource (Error 2: out of memory)", true},
        {"cudaGraphicsSubResourceGetMappedArray", "Failed get texture graphics resource array (Error 2: out of memory)",
         true},
        {"cudaMemcpy2DFromArray", "Failed to copy from texture array (Error 2: out of memory)", true},
        {"nvEncEncodePicture", "NvEncoder::EncodeFrame : nvEncEncodePicture API failed at NvEncoder.cpp:", true},
        {"cudaGraphicsUnmapResources", "Failed to unmap texture graphics resource (Error 2: out of memory)", false},
    };
    Texture texture(64, 48);
    texture.Fill(GradientPicture(64, 48, 0), 64, 48);
    for (const InteropFault& fault : faults) {
        SCOPED_TRACE(fault.call);
        // Script and counters are cleared for each row, since the fixture does so only around the
        // whole test and the row with the failed unmapping leaves its counts unequal.
        encoderapi::ClearScript();
        encoderapi::ResetCounters();
        {
            EncoderHandle encoder(TextureEncoder::Create(1000000, 64, 48));
            ASSERT_TRUE(encoder);
            // The first letter picks the kind of code: "nvEncEncodePicture" gets an encoder
            // status, the names starting with "cuda" get a CUDA error. Scripted after Create, so
            // that construction does not use up the failure.
            encoderapi::ScriptFailure(fault.call, 1, fault.call[0] == 'n' ? int(NV_ENC_ERR_GENERIC) : int(cudaErrorMemoryAllocation));
            const std::string message =
                MessageOf([&] { TextureEncoder::EncodeTexture(encoder.get(), texture.Name(), 64, 48); });
            EXPECT_EQ(message.rfind(fault.message, 0), 0u) << message;
            if (fault.nextFrameEncodes) {
                EXPECT_EQ(TextureEncoder::EncodeTexture(encoder.get(), texture.Name(), 64, 48).size(), 1u);
            }
        }
        // A failed unmapping leaves one more mapping than unmappings, so the counts cannot match
        // for that row.
        if (fault.nextFrameEncodes) ExpectCountersBalanced();
    }
}

TEST_F(TextureEncoderTest, InteropFailuresWhileChangingSizeOrReleasingAreRaisedOrLogged) {
    Texture texture(64, 48);
    texture.Fill(GradientPicture(64, 48, 0), 64, 48);
    {
        EncoderHandle encoder(TextureEncoder::Create(1000000, 64, 48));
        ASSERT_TRUE(encoder);
        EXPECT_EQ(TextureEncoder::EncodeTexture(encoder.get(), texture.Name(), 64, 48).size(), 1u);
        // The next call asks for another size, so the device is synchronized again on the way to a
        // new session, and that is where the failure strikes.
        encoderapi::ScriptFailure("cudaDeviceSynchronize", 1, cudaErrorMemoryAllocation);
        EXPECT_EQ(MessageOf([&] { TextureEncoder::EncodeTexture(encoder.get(), texture.Name(), 32, 32); }),
                  "Failed to synchronize device (Error 2: out of memory)");
        // The session of the old size is gone: the next frame at the new
        // size is refused, not written into it.
        EXPECT_EQ(MessageOf([&] { TextureEncoder::EncodeTexture(encoder.get(), texture.Name(), 32, 32); }),
                  "Failed to create encoder");
        // The two refused frames stopped before registering, so the texture still has its
        // registration for 64 x 48. Giving that up for 48 x 32 is what fails here.
        encoderapi::ScriptFailure("cudaGraphicsUnregisterResource", 1, cudaErrorMemoryAllocation);
        EXPECT_EQ(MessageOf([&] { TextureEncoder::EncodeTexture(encoder.get(), texture.Name(), 48, 32); }),
                  "Failed to unregister texture graphics resource (Error 2: out of memory)");
        // The failed unregistration does not block the size: the next frame registers the texture
        // and encodes.
        EXPECT_EQ(TextureEncoder::EncodeTexture(encoder.get(), texture.Name(), 48, 32).size(), 1u);

        testsupport::LogCapture log;
        // A different error code from the ones above, so the logged text can only belong to this
        // release.
        encoderapi::ScriptFailure("cudaGraphicsUnregisterResource", 1, cudaErrorInvalidResourceHandle);
        // Release runs from a deleter, where an exception could not be handled by the caller, so
        // the failure goes to the log.
        encoder.reset();
        EXPECT_TRUE(log.HasMessage("Failed to unregister texture graphics resource (Error 400: invalid resource handle)"));
    }
    // Create itself synchronizes the device, and a failure there ends in null like the other
    // failures of Create.
    encoderapi::ScriptFailure("cudaDeviceSynchronize", 1, cudaErrorMemoryAllocation);
    EXPECT_EQ(TextureEncoder::Create(1000000, 64, 48), nullptr);
}

}  // namespace
