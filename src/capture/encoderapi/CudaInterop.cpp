/*
 * Carries out the CUDA driver and runtime calls of the encoder with host memory and OpenGL: device
 * memory comes from the C++ heap, a registered texture is a record of its name and size, and
 * copying an array is an OpenGL readback. Except for the two error text lookups, each call first
 * asks ScriptedStatus and returns a non-zero answer before doing anything else. A texture must be
 * registered, then mapped, before its array can be fetched and copied. Contexts are tracked per
 * thread, while Hold, Release and Counters account for allocations and registrations.
 */
#include "capture/encoderapi/CudaInterop.h"

#include <GL/glew.h>

#include <cstdlib>
#include <vector>

#include "capture/encoderapi/StandInScript.h"

// The one context of the process; only its address is ever used.
struct CUctx_st {};

// Holds no pixels, only which texture to read and its size when registered. A copy therefore sees
// the texture's contents at the time of the copy, and its bounds are checked against the recorded
// size.
struct cudaArray {
    GLuint texture = 0;
    std::size_t width = 0;
    std::size_t height = 0;
};

// The array is embedded, so a pointer to it from cudaGraphicsSubResourceGetMappedArray dies with
// the resource and must not be kept past unregistering.
struct cudaGraphicsResource {
    cudaArray array;
    bool mapped = false;
};

namespace {

CUctx_st PrimaryContext;

// Each thread's stack of current contexts; its top is the current one.
thread_local std::vector<CUcontext> ContextStack;

// The interop calls need the texture's context current on this thread.
bool HasCurrentGLContext() { return glGetString(GL_VERSION) != nullptr; }

// So that the error read after a call is that call's own.
void ClearGLErrors() {
    // Bounded, because without a usable context glGetError may go on reporting an error and the
    // loop would not end.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace

// A thread without a current context gets success and a null context, so callers must look at the
// pointer as well as the status.
CUresult cuCtxGetCurrent(CUcontext* context) {
    if (CUresult status = encoderapi::ScriptedStatus("cuCtxGetCurrent")) return status;
    if (!context) return CUDA_ERROR_INVALID_VALUE;
    *context = ContextStack.empty() ? nullptr : ContextStack.back();
    return CUDA_SUCCESS;
}

// The same context may be pushed repeatedly; each push needs its own pop on the same thread, since
// the stack is thread-local.
CUresult cuCtxPushCurrent_v2(CUcontext context) {
    if (CUresult status = encoderapi::ScriptedStatus("cuCtxPushCurrent_v2")) return status;
    if (!context) return CUDA_ERROR_INVALID_CONTEXT;
    ContextStack.push_back(context);
    return CUDA_SUCCESS;
}

CUresult cuCtxPopCurrent_v2(CUcontext* context) {
    if (CUresult status = encoderapi::ScriptedStatus("cuCtxPopCurrent_v2")) return status;
    if (ContextStack.empty()) return CUDA_ERROR_INVALID_CONTEXT;
    // The popped context is handed back only if asked for; a null argument is accepted.
    if (context) *context = ContextStack.back();
    ContextStack.pop_back();
    return CUDA_SUCCESS;
}

CUresult cuMemAllocPitch_v2(CUdeviceptr* pointer, std::size_t* pitch, std::size_t widthInBytes, std::size_t height,
                            unsigned int elementSizeBytes) {
    if (CUresult status = encoderapi::ScriptedStatus("cuMemAllocPitch_v2")) return status;
    if (!pointer || !pitch || widthInBytes == 0 || height == 0) return CUDA_ERROR_INVALID_VALUE;
    // The element size is only validated and has no influence on the pitch.
    if (elementSizeBytes != 4 && elementSizeBytes != 8 && elementSizeBytes != 16) return CUDA_ERROR_INVALID_VALUE;
    if (ContextStack.empty()) return CUDA_ERROR_INVALID_CONTEXT;
    // Rounds each row up to a multiple of 256 bytes: 1366 pixels of 4 bytes are 5,464 bytes and
    // get a pitch of 5,632, while 5,120 stays as it is. It also makes the total a multiple of 64,
    // which aligned_alloc requires for that alignment.
    const std::size_t rowBytes = (widthInBytes + 255) / 256 * 256;
    void* memory = std::aligned_alloc(64, rowBytes * height);
    if (!memory) return CUDA_ERROR_OUT_OF_MEMORY;
    // Recorded so that cuMemFree_v2 can recognise the pointer. The memory is ordinary host memory,
    // so the CPU can write through the address.
    encoderapi::Hold(memory);
    *pointer = reinterpret_cast<CUdeviceptr>(memory);
    *pitch = rowBytes;
    ++encoderapi::Counters().deviceAllocations;
    return CUDA_SUCCESS;
}

CUresult cuMemFree_v2(CUdeviceptr pointer) {
    if (CUresult status = encoderapi::ScriptedStatus("cuMemFree_v2")) return status;
    // Only a pointer that Release accepts reaches std::free; any other is answered with an error.
    // No current context is required.
    if (!encoderapi::Release(reinterpret_cast<void*>(pointer))) return CUDA_ERROR_INVALID_VALUE;
    std::free(reinterpret_cast<void*>(pointer));
    ++encoderapi::Counters().deviceFrees;
    return CUDA_SUCCESS;
}

// The return value tells whether the lookup worked, not what the error was: an unlisted code sets
// the name to null and returns CUDA_ERROR_INVALID_VALUE.
CUresult cuGetErrorName(CUresult error, const char** name) {
    if (!name) return CUDA_ERROR_INVALID_VALUE;
    switch (error) {
    case CUDA_SUCCESS: *name = "CUDA_SUCCESS"; return CUDA_SUCCESS;
    case CUDA_ERROR_INVALID_VALUE: *name = "CUDA_ERROR_INVALID_VALUE"; return CUDA_SUCCESS;
    case CUDA_ERROR_OUT_OF_MEMORY: *name = "CUDA_ERROR_OUT_OF_MEMORY"; return CUDA_SUCCESS;
    case CUDA_ERROR_NOT_INITIALIZED: *name = "CUDA_ERROR_NOT_INITIALIZED"; return CUDA_SUCCESS;
    case CUDA_ERROR_INVALID_CONTEXT: *name = "CUDA_ERROR_INVALID_CONTEXT"; return CUDA_SUCCESS;
    default: *name = nullptr; return CUDA_ERROR_INVALID_VALUE;
    }
}

cudaError_t cudaDeviceSynchronize() {
    if (cudaError_t status = encoderapi::ScriptedStatus("cudaDeviceSynchronize")) return status;
    // Nothing is pending to wait for, so the lasting effect is this one: a thread without a
    // context gets the primary one, and a context already current is kept.
    // TextureEncoder::Configure relies on it before asking for the current context.
    if (ContextStack.empty()) ContextStack.push_back(&PrimaryContext);
    return cudaSuccess;
}

// Writes the handle only on success, so the caller's variable is unchanged by a failure.
cudaError_t cudaGraphicsGLRegisterImage(cudaGraphicsResource_t* resource, unsigned int texture, unsigned int target,
                                        unsigned int flags) {
    if (cudaError_t status = encoderapi::ScriptedStatus("cudaGraphicsGLRegisterImage")) return status;
    if (!resource || target != GL_TEXTURE_2D || flags > cudaGraphicsRegisterFlagsReadOnly) return cudaErrorInvalidValue;
    // glGetTextureLevelParameteriv is a function pointer that GLEW loads; it is null where the
    // driver lacks direct state access, and calling it then would crash.
    if (!HasCurrentGLContext() || !glGetTextureLevelParameteriv) return cudaErrorInvalidGraphicsContext;
    ClearGLErrors();
    if (!glIsTexture(texture)) return cudaErrorInvalidValue;
    GLint format = 0, width = 0, height = 0;
    // Only level 0 is examined. The format has to be GL_RGBA8 because the copy counts 4 bytes for
    // each pixel.
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
    // A name never bound, or one bound to another target, reports an error here.
    if (glGetError() != GL_NO_ERROR || format != GL_RGBA8 || width <= 0 || height <= 0) return cudaErrorInvalidValue;
    auto* registered = new cudaGraphicsResource;
    registered->array = {texture, std::size_t(width), std::size_t(height)};
    encoderapi::Hold(registered);
    *resource = registered;
    ++encoderapi::Counters().texturesRegistered;
    return cudaSuccess;
}

cudaError_t cudaGraphicsUnregisterResource(cudaGraphicsResource_t resource) {
    if (cudaError_t status = encoderapi::ScriptedStatus("cudaGraphicsUnregisterResource")) return status;
    // Release must accept the handle before it is deleted, so a handle it does not know gives an
    // error and is not deleted.
    if (!resource || !encoderapi::Release(resource)) return cudaErrorInvalidResourceHandle;
    delete resource;
    ++encoderapi::Counters().texturesUnregistered;
    return cudaSuccess;
}

cudaError_t cudaGraphicsMapResources(int count, cudaGraphicsResource_t* resources, cudaStream_t) {
    if (cudaError_t status = encoderapi::ScriptedStatus("cudaGraphicsMapResources")) return status;
    if (count <= 0 || !resources) return cudaErrorInvalidValue;
    // All handles are checked before any is marked, so a failing call leaves none of them newly
    // mapped. Mapping a mapped resource is an error, which is why MappedTexture unmaps on every
    // way out of a frame.
    for (int i = 0; i < count; ++i) {
        if (!resources[i]) return cudaErrorInvalidResourceHandle;
        if (resources[i]->mapped) return cudaErrorUnknown;
    }
    if (!HasCurrentGLContext()) return cudaErrorInvalidGraphicsContext;
    for (int i = 0; i < count; ++i) resources[i]->mapped = true;
    encoderapi::Counters().texturesMapped += count;
    return cudaSuccess;
}

cudaError_t cudaGraphicsUnmapResources(int count, cudaGraphicsResource_t* resources, cudaStream_t) {
    if (cudaError_t status = encoderapi::ScriptedStatus("cudaGraphicsUnmapResources")) return status;
    if (count <= 0 || !resources) return cudaErrorInvalidValue;
    // Checks first and changes afterwards, as in mapping. Unlike mapping it needs no current
    // OpenGL context, so cleanup works without one.
    for (int i = 0; i < count; ++i) {
        if (!resources[i]) return cudaErrorInvalidResourceHandle;
        if (!resources[i]->mapped) return cudaErrorUnknown;
    }
    for (int i = 0; i < count; ++i) resources[i]->mapped = false;
    encoderapi::Counters().texturesUnmapped += count;
    return cudaSuccess;
}

cudaError_t cudaGraphicsSubResourceGetMappedArray(cudaArray_t* array, cudaGraphicsResource_t resource,
                                                  unsigned int arrayIndex, unsigned int mipLevel) {
    if (cudaError_t status = encoderapi::ScriptedStatus("cudaGraphicsSubResourceGetMappedArray")) return status;
    if (!array || !resource) return cudaErrorInvalidResourceHandle;
    if (arrayIndex != 0 || mipLevel != 0) return cudaErrorInvalidValue;
    // The array is given out only while the resource is mapped, which enforces the order of map,
    // fetch and copy.
    if (!resource->mapped) return cudaErrorUnknown;
    *array = &resource->array;
    return cudaSuccess;
}

cudaError_t cudaMemcpy2DFromArray(void* destination, std::size_t destinationPitch, cudaArray_const_t source,
                                  std::size_t offsetInBytes, std::size_t offsetRows, std::size_t widthInBytes,
                                  std::size_t height, cudaMemcpyKind kind) {
    if (cudaError_t status = encoderapi::ScriptedStatus("cudaMemcpy2DFromArray")) return status;
    if (!destination || !source || kind != cudaMemcpyDeviceToDevice) return cudaErrorInvalidValue;
    // Offsets, widths and pitch are turned into whole pixels below, so each must be a multiple of
    // 4 bytes; a pitch shorter than a row would make rows overlap.
    if (widthInBytes % 4 || offsetInBytes % 4 || destinationPitch % 4 || widthInBytes > destinationPitch)
        return cudaErrorInvalidValue;
    // The width is compared in bytes: a texture 1366 pixels wide allows offset and width to reach
    // 5,464 together.
    if (offsetInBytes + widthInBytes > 4 * source->width || offsetRows + height > source->height)
        return cudaErrorInvalidValue;
    // An empty copy succeeds without touching OpenGL, and the size calculation below can rely on a
    // height of at least 1.
    if (widthInBytes == 0 || height == 0) return cudaSuccess;
    if (!HasCurrentGLContext()) return cudaErrorInvalidGraphicsContext;

    ClearGLErrors();
    // Rows land at the destination's pitch; a bound pack buffer would take
    // the pixels instead of the destination.
    GLint packBuffer = 0, rowLength = 0, alignment = 0, skipPixels = 0, skipRows = 0;
    // The pack state belongs to the caller's context, so it is saved here and put back after the
    // readback, whether or not that succeeded; otherwise the application's own later readbacks
    // would use these settings.
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // OpenGL counts row length in pixels: a pitch of 5,632 bytes becomes 1,408, and the padding
    // after each row is skipped.
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(destinationPitch / 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    // The last row needs no padding, so only its pixels count: 1366 x 768 at a pitch of 5,632
    // gives 5,632 x 767 + 5,464 = 4,325,208 bytes. OpenGL refuses a readback that would need more
    // than this size.
    const std::size_t bytes = destinationPitch * (height - 1) + widthInBytes;
    glGetTextureSubImage(source->texture, 0, GLint(offsetInBytes / 4), GLint(offsetRows), 0, GLsizei(widthInBytes / 4),
                         GLsizei(height), 1, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(bytes), destination);
    // Read before the state is restored, so an error from the restoring calls cannot be taken for
    // one of the readback.
    const GLenum error = glGetError();
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
    return error == GL_NO_ERROR ? cudaSuccess : cudaErrorUnknown;
}

cudaError_t cudaFree(void* pointer) {
    if (cudaError_t status = encoderapi::ScriptedStatus("cudaFree")) return status;
    // Null is accepted, since std::free ignores it. This path does not go through Release or the
    // counters.
    std::free(pointer);
    return cudaSuccess;
}

// Unlisted codes also get a text, so the result is never null and CudaErrorText can append it
// unchecked.
const char* cudaGetErrorString(cudaError_t error) {
    switch (error) {
    case cudaSuccess: return "no error";
    case cudaErrorInvalidValue: return "invalid argument";
    case cudaErrorMemoryAllocation: return "out of memory";
    case cudaErrorInitializationError: return "initialization error";
    case cudaErrorInvalidGraphicsContext: return "invalid OpenGL or DirectX context";
    case cudaErrorInvalidResourceHandle: return "invalid resource handle";
    case cudaErrorUnknown: return "unknown error";
    default: return "unrecognized error code";
    }
}
