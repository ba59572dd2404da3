#pragma once
// The GPU interop calls the texture encoder makes (the CUDA driver's and
// runtime's, named as they are), declared here for this platform's stand-in:
// "device memory" is 64-byte-aligned host memory, and copying out of a
// registered OpenGL texture reads it back with glGetTextureSubImage. Calls
// that touch a texture need its OpenGL context current on the calling
// thread, as the interop they stand for does.
#include <cstddef>
#include <cstdint>

// Driver interface.
using CUresult = int;
enum : CUresult {
    CUDA_SUCCESS = 0,
    CUDA_ERROR_INVALID_VALUE = 1,
    CUDA_ERROR_OUT_OF_MEMORY = 2,
    CUDA_ERROR_NOT_INITIALIZED = 3,
    CUDA_ERROR_INVALID_CONTEXT = 201,
};
struct CUctx_st;
using CUcontext = CUctx_st*;
using CUdeviceptr = std::uintptr_t;

CUresult cuCtxGetCurrent(CUcontext* context);
CUresult cuCtxPushCurrent_v2(CUcontext context);
CUresult cuCtxPopCurrent_v2(CUcontext* context);
// The pitch is the row's width in bytes rounded up to 256; element sizes 4,
// 8 and 16 are accepted.
CUresult cuMemAllocPitch_v2(CUdeviceptr* pointer, std::size_t* pitch, std::size_t widthInBytes, std::size_t height,
                            unsigned int elementSizeBytes);
CUresult cuMemFree_v2(CUdeviceptr pointer);
CUresult cuGetErrorName(CUresult error, const char** name);

// Runtime interface.
using cudaError_t = int;
enum : cudaError_t {
    cudaSuccess = 0,
    cudaErrorInvalidValue = 1,
    cudaErrorMemoryAllocation = 2,
    cudaErrorInitializationError = 3,
    cudaErrorInvalidGraphicsContext = 219,
    cudaErrorInvalidResourceHandle = 400,
    cudaErrorUnknown = 999,
};
enum cudaMemcpyKind { cudaMemcpyHostToHost = 0, cudaMemcpyHostToDevice = 1, cudaMemcpyDeviceToHost = 2, cudaMemcpyDeviceToDevice = 3 };
enum : unsigned int { cudaGraphicsRegisterFlagsNone = 0, cudaGraphicsRegisterFlagsReadOnly = 1 };
struct cudaGraphicsResource;
using cudaGraphicsResource_t = cudaGraphicsResource*;
struct cudaArray;
using cudaArray_t = cudaArray*;
using cudaArray_const_t = const cudaArray*;
struct CUstream_st;
using cudaStream_t = CUstream_st*;

// Makes the process's one context current on the calling thread (from
// then on cuCtxGetCurrent answers it there).
cudaError_t cudaDeviceSynchronize();
// A 2D texture with GL_RGBA8 storage at level 0, in the current context.
cudaError_t cudaGraphicsGLRegisterImage(cudaGraphicsResource_t* resource, unsigned int texture, unsigned int target,
                                        unsigned int flags);
cudaError_t cudaGraphicsUnregisterResource(cudaGraphicsResource_t resource);
// Mapping a resource that is mapped already fails.
cudaError_t cudaGraphicsMapResources(int count, cudaGraphicsResource_t* resources, cudaStream_t stream);
cudaError_t cudaGraphicsUnmapResources(int count, cudaGraphicsResource_t* resources, cudaStream_t stream);
cudaError_t cudaGraphicsSubResourceGetMappedArray(cudaArray_t* array, cudaGraphicsResource_t resource,
                                                  unsigned int arrayIndex, unsigned int mipLevel);
// Rows of a mapped texture into pitched memory, texture row 0 first.
cudaError_t cudaMemcpy2DFromArray(void* destination, std::size_t destinationPitch, cudaArray_const_t source,
                                  std::size_t offsetInBytes, std::size_t offsetRows, std::size_t widthInBytes,
                                  std::size_t height, cudaMemcpyKind kind);
cudaError_t cudaFree(void* pointer);
const char* cudaGetErrorString(cudaError_t error);
