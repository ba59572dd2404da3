# The scene's start competes with ITK's GDCM series reader and VTK's legacy
# poly-data reader on the default phantom's chest.
find_package(ITK REQUIRED COMPONENTS ITKCommon ITKIOImageBase ITKIOGDCM)
target_include_directories(velkora_app_bench SYSTEM PRIVATE ${ITK_INCLUDE_DIRS})
target_link_libraries(velkora_app_bench PRIVATE ${ITK_LIBRARIES})
find_package(VTK REQUIRED COMPONENTS CommonCore CommonDataModel IOLegacy)
target_link_libraries(velkora_app_bench PRIVATE ${VTK_LIBRARIES})
target_compile_definitions(velkora_app_bench PRIVATE VELKORA_BENCH_DEFAULT_PHANTOM_DIR="${CMAKE_BINARY_DIR}/phantom/default")
