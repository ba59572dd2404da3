# The gradient kernels compete with ITK's gradient and Sobel filters; the
# hysteresis with the CPU passes of the tests' reference; the diffusion with
# ITK's gradient anisotropic diffusion.
find_package(ITK REQUIRED COMPONENTS ITKCommon ITKImageGradient ITKImageFeature ITKAnisotropicSmoothing)
target_include_directories(velkora_filters_bench SYSTEM PRIVATE ${ITK_INCLUDE_DIRS} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(velkora_filters_bench PRIVATE ${ITK_LIBRARIES})
# The histogram competes with ITK's ImageToHistogramFilter.
find_package(ITK REQUIRED COMPONENTS ITKStatistics)
target_link_libraries(velkora_filters_bench PRIVATE ${ITK_LIBRARIES})
# The mesh export's erosion competes with VTK's vtkImageContinuousErode3D.
find_package(VTK REQUIRED COMPONENTS CommonCore CommonDataModel ImagingMorphological)
target_link_libraries(velkora_filters_bench PRIVATE ${VTK_LIBRARIES})
