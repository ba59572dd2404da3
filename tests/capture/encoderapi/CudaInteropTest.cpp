// The GPU interop stand-in: pitched "device memory", per-thread contexts,
// and textures read back from OpenGL.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstring>
#include <thread>
#include <vector>

#include "capture/encoderapi/CudaInterop.h"
#include "capture/encoderapi/StandInScript.h"
#include "support/GLTestWindow.h"

namespace {

// Checks memory and texture calls of the CUDA runtime and driver interfaces. Two tests cover
// pitched allocation and the context each thread must have; the rest pass OpenGL textures through
// register, map, get array, copy, unmap and unregister, and check that steps taken out of turn are
// refused. Status codes carry the results, along with copied bytes and shared counters that the
// texture fixture clears before each test.
TEST(CudaInterop, PitchedMemoryRowsAreRoundedTo256BytesAndAligned) {
    // This runtime call leaves the thread with a current context, which the driver calls below
    // need before they can allocate.
    ASSERT_EQ(cudaDeviceSynchronize(), cudaSuccess);
    CUcontext context = nullptr;
    ASSERT_EQ(cuCtxGetCurrent(&context), CUDA_SUCCESS);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(cuCtxPushCurrent_v2(context), CUDA_SUCCESS);
    // Each pair is a requested width in bytes and the pitch expected for it, the next multiple of
    // 256. 257 needs 2 x 256 = 512 and 1284 needs 6 x 256 = 1536, while 256 and 16384 are
    // multiples already and stay as they are.
    const std::pair<std::size_t, std::size_t> rows[] = {{1, 256}, {256, 256}, {257, 512}, {1284, 1536}, {16384, 16384}};
    for (const auto& [width, pitch] : rows) {
        CUdeviceptr memory = 0;
        std::size_t got = 0;
        ASSERT_EQ(cuMemAllocPitch_v2(&memory, &got, width, 3, 16), CUDA_SUCCESS);
        EXPECT_EQ(got, pitch) << width;
        EXPECT_EQ(memory % 64, 0u);
        // Fills the padding of all three rows too, through an ordinary pointer, so the block must
        // be writable by the CPU and span the full pitch of each row.
        std::memset(reinterpret_cast<void*>(memory), 1, got * 3);
        EXPECT_EQ(cuMemFree_v2(memory), CUDA_SUCCESS);
    }
    CUdeviceptr memory = 0;
    std::size_t pitch = 0;
    // The last argument is the element size, which CUDA limits to 4, 8 or 16 bytes, so 3 is
    // refused.
    EXPECT_EQ(cuMemAllocPitch_v2(&memory, &pitch, 64, 3, 3), CUDA_ERROR_INVALID_VALUE);
    EXPECT_EQ(cuCtxPopCurrent_v2(nullptr), CUDA_SUCCESS);
    const char* name = nullptr;
    EXPECT_EQ(cuGetErrorName(CUDA_ERROR_OUT_OF_MEMORY, &name), CUDA_SUCCESS);
    EXPECT_STREQ(name, "CUDA_ERROR_OUT_OF_MEMORY");
    EXPECT_STREQ(cudaGetErrorString(cudaErrorMemoryAllocation), "out of memory");
}

TEST(CudaInterop, AThreadHasAContextOnlyOnceTheRuntimeRanThere) {
    std::thread other([] {
        // Starts non-null so that the null check proves the call wrote its result.
        CUcontext context = reinterpret_cast<CUcontext>(1);
        EXPECT_EQ(cuCtxGetCurrent(&context), CUDA_SUCCESS);
        EXPECT_EQ(context, nullptr);
        CUdeviceptr memory = 0;
        std::size_t pitch = 0;
        EXPECT_EQ(cuMemAllocPitch_v2(&memory, &pitch, 64, 3, 16), CUDA_ERROR_INVALID_CONTEXT);
        EXPECT_EQ(cuCtxPopCurrent_v2(nullptr), CUDA_ERROR_INVALID_CONTEXT);
        EXPECT_EQ(cudaDeviceSynchronize(), cudaSuccess);
        EXPECT_EQ(cuCtxGetCurrent(&context), CUDA_SUCCESS);
        EXPECT_NE(context, nullptr);
    });
    // Waits for the checks to finish inside this test; destroying a thread that is still joinable
    // would end the process.
    other.join();
}

class CudaInteropTexture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        // The counters outlive a test, and the exact counts checked below would be off if earlier
        // registrations were still in them.
        encoderapi::ResetCounters();
    }
    // Creates single-level storage without binding the texture. The name goes into textures, so
    // callers leave its deletion to TearDown.
    GLuint MakeTexture(GLenum format, int width, int height) {
        GLuint texture = 0;
        glCreateTextures(GL_TEXTURE_2D, 1, &texture);
        glTextureStorage2D(texture, 1, format, width, height);
        textures.push_back(texture);
        return texture;
    }
    void TearDown() override { glDeleteTextures(GLsizei(textures.size()), textures.data()); }
    std::vector<GLuint> textures;
};

TEST_F(CudaInteropTexture, OnlyExistingRgba8TexturesOfTarget2DRegister) {
    cudaGraphicsResource_t resource = nullptr;
    EXPECT_EQ(cudaGraphicsGLRegisterImage(&resource, 4242, GL_TEXTURE_2D, cudaGraphicsRegisterFlagsReadOnly),
              cudaErrorInvalidValue);
    // Four 16-bit channels take 8 bytes a texel instead of 4, so this format is refused although
    // the texture exists.
    const GLuint half = MakeTexture(GL_RGBA16F, 8, 8);
    EXPECT_EQ(cudaGraphicsGLRegisterImage(&resource, half, GL_TEXTURE_2D, cudaGraphicsRegisterFlagsReadOnly),
              cudaErrorInvalidValue);
    const GLuint texture = MakeTexture(GL_RGBA8, 8, 8);
    EXPECT_EQ(cudaGraphicsGLRegisterImage(&resource, texture, GL_TEXTURE_RECTANGLE, cudaGraphicsRegisterFlagsReadOnly),
              cudaErrorInvalidValue);
    EXPECT_EQ(resource, nullptr);
    ASSERT_EQ(cudaGraphicsGLRegisterImage(&resource, texture, GL_TEXTURE_2D, cudaGraphicsRegisterFlagsReadOnly),
              cudaSuccess);
    ASSERT_NE(resource, nullptr);

    cudaArray_t array = nullptr;
    // The array can be had only between map and unmap, so asking before the first map fails.
    EXPECT_EQ(cudaGraphicsSubResourceGetMappedArray(&array, resource, 0, 0), cudaErrorUnknown);
    ASSERT_EQ(cudaGraphicsMapResources(1, &resource, nullptr), cudaSuccess);
    EXPECT_EQ(cudaGraphicsMapResources(1, &resource, nullptr), cudaErrorUnknown);
    // The last argument is the mip level. MakeTexture allocates level 0 alone, so level 1 is out
    // of range.
    EXPECT_EQ(cudaGraphicsSubResourceGetMappedArray(&array, resource, 0, 1), cudaErrorInvalidValue);
    EXPECT_EQ(cudaGraphicsSubResourceGetMappedArray(&array, resource, 0, 0), cudaSuccess);
    EXPECT_EQ(cudaGraphicsUnmapResources(1, &resource, nullptr), cudaSuccess);
    EXPECT_EQ(cudaGraphicsUnmapResources(1, &resource, nullptr), cudaErrorUnknown);
    EXPECT_EQ(cudaGraphicsUnregisterResource(resource), cudaSuccess);
    // Four registrations were tried and three refused; only the one that succeeded is counted.
    EXPECT_EQ(encoderapi::Counters().texturesRegistered, 1);
    EXPECT_EQ(encoderapi::Counters().texturesUnregistered, 1);
}

TEST_F(CudaInteropTexture, CopiesLandAtThePitchRowZeroFirstWithoutTouchingPackState) {
    const int width = 5, height = 4;
    std::vector<std::uint8_t> texels(width * height * 4);
    // The factor 7 shares no divisor with 256, so all 80 bytes differ and a shifted row or column
    // cannot compare equal.
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = std::uint8_t(i * 7 + 1);
    const GLuint texture = MakeTexture(GL_RGBA8, width, height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(texture, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());

    GLuint packBuffer = 0;
    glCreateBuffers(1, &packBuffer);
    glNamedBufferData(packBuffer, 4096, nullptr, GL_STREAM_READ);
    // With a pack buffer bound, OpenGL takes a readback pointer as an offset into that buffer, and
    // a row length of 3 would space rows 12 bytes apart instead of 20. The copy has to work
    // despite both settings and leave them as they were.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer);
    glPixelStorei(GL_PACK_ROW_LENGTH, 3);

    cudaGraphicsResource_t resource = nullptr;
    ASSERT_EQ(cudaGraphicsGLRegisterImage(&resource, texture, GL_TEXTURE_2D, cudaGraphicsRegisterFlagsReadOnly),
              cudaSuccess);
    ASSERT_EQ(cudaGraphicsMapResources(1, &resource, nullptr), cudaSuccess);
    cudaArray_t array = nullptr;
    ASSERT_EQ(cudaGraphicsSubResourceGetMappedArray(&array, resource, 0, 0), cudaSuccess);

    const std::size_t pitch = 256;
    std::vector<std::uint8_t> destination(pitch * height, 0xee);
    // 4 x 5 + 4 = 24 bytes is one texel more than the 20 a row holds.
    EXPECT_EQ(cudaMemcpy2DFromArray(destination.data(), pitch, array, 0, 0, 4 * width + 4, height, cudaMemcpyDeviceToDevice),
              cudaErrorInvalidValue);
    EXPECT_EQ(cudaMemcpy2DFromArray(destination.data(), pitch, array, 0, 0, 4 * width, height, cudaMemcpyDeviceToHost),
              cudaErrorInvalidValue);
    ASSERT_EQ(cudaMemcpy2DFromArray(destination.data(), pitch, array, 0, 0, 4 * width, height, cudaMemcpyDeviceToDevice),
              cudaSuccess);
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(std::memcmp(&destination[y * pitch], &texels[y * width * 4], width * 4), 0) << "row " << y;
        // Byte 20 is the first after the row's texels and must still hold the fill value, so the
        // copy did not run into the padding.
        EXPECT_EQ(destination[y * pitch + width * 4], 0xee) << "row " << y;
    }
    // A part of it, from an offset.
    std::vector<std::uint8_t> part(pitch * 2, 0);
    // The offsets are 4 bytes, which is one texel, and one row. The 8 x 2 block therefore starts
    // at texel byte (1 x 5 + 1) x 4 = 24 and continues at (2 x 5 + 1) x 4 = 44.
    ASSERT_EQ(cudaMemcpy2DFromArray(part.data(), pitch, array, 4, 1, 8, 2, cudaMemcpyDeviceToDevice), cudaSuccess);
    EXPECT_EQ(std::memcmp(&part[0], &texels[(1 * width + 1) * 4], 8), 0);
    EXPECT_EQ(std::memcmp(&part[pitch], &texels[(2 * width + 1) * 4], 8), 0);

    GLint bound = 0, rowLength = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(GLuint(bound), packBuffer);
    EXPECT_EQ(rowLength, 3);
    // Pack state belongs to the OpenGL context and would carry over into later tests.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glDeleteBuffers(1, &packBuffer);
    EXPECT_EQ(cudaGraphicsUnmapResources(1, &resource, nullptr), cudaSuccess);
    EXPECT_EQ(cudaGraphicsUnregisterResource(resource), cudaSuccess);
}

}  // namespace
