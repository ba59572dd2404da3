# The conversions and the gradient compete with ITK's own filters on the same images.
find_package(ITK REQUIRED COMPONENTS ITKCommon ITKImageIntensity ITKImageStatistics ITKImageFeature)
target_include_directories(velkora_volume_bench SYSTEM PRIVATE ${ITK_INCLUDE_DIRS} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(velkora_volume_bench PRIVATE ${ITK_LIBRARIES})
# The cache and mask files compete with zlib and OpenSSL called directly.
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
target_link_libraries(velkora_volume_bench PRIVATE OpenSSL::Crypto ZLIB::ZLIB)
# The ray caster competes with VTK's GPU and fixed-point volume mappers;
# their factory overrides are registered by the module initialisation.
find_package(VTK REQUIRED COMPONENTS CommonCore CommonDataModel RenderingCore RenderingOpenGL2 RenderingVolume
             RenderingVolumeOpenGL2)
target_link_libraries(velkora_volume_bench PRIVATE VTK::RenderingCore VTK::RenderingOpenGL2 VTK::RenderingVolume
                      VTK::RenderingVolumeOpenGL2)
vtk_module_autoinit(TARGETS velkora_volume_bench MODULES VTK::RenderingOpenGL2 VTK::RenderingVolumeOpenGL2)
