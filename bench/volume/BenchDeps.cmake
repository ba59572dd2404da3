# The conversions and the gradient compete with ITK's own filters on the same images.
find_package(ITK REQUIRED COMPONENTS ITKCommon ITKImageIntensity ITKImageStatistics ITKImageFeature)
target_include_directories(velkora_volume_bench SYSTEM PRIVATE ${ITK_INCLUDE_DIRS} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(velkora_volume_bench PRIVATE ${ITK_LIBRARIES})
# The cache and mask files compete with zlib and OpenSSL called directly.
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
target_link_libraries(velkora_volume_bench PRIVATE OpenSSL::Crypto ZLIB::ZLIB)
