# The element loader competes with VTK's legacy poly-data reader alone, run
# serially over the same records; both read the bench phantom's archives.
find_package(VTK REQUIRED COMPONENTS CommonCore CommonDataModel IOLegacy)
target_link_libraries(velkora_anatomy_bench PRIVATE ${VTK_LIBRARIES})
target_compile_definitions(velkora_anatomy_bench PRIVATE VELKORA_BENCH_PHANTOM_DIR="${CMAKE_BINARY_DIR}/phantom/bench")
# The slice pass reads the default phantom's chest meshes.
target_compile_definitions(velkora_anatomy_bench PRIVATE VELKORA_BENCH_DEFAULT_PHANTOM_DIR="${CMAKE_BINARY_DIR}/phantom/default")
# The body-area frame reads the default phantom's chest series with DCMTK.
find_package(DCMTK REQUIRED CONFIG)
target_link_libraries(velkora_anatomy_bench PRIVATE DCMTK::dcmdata)
