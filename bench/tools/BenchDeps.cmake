# The drag reads the default phantom's body-area definitions.
target_compile_definitions(velkora_tools_bench PRIVATE VELKORA_BENCH_DEFAULT_PHANTOM_DIR="${CMAKE_BINARY_DIR}/phantom/default")
# The proximity pick competes with VTK's static cell locator over spheres
# made by VTK's sphere source.
find_package(VTK REQUIRED COMPONENTS CommonCore CommonDataModel FiltersSources)
target_link_libraries(velkora_tools_bench PRIVATE ${VTK_LIBRARIES})
