# The slice frame draws the default phantom's chest, its series read with
# DCMTK as the anatomy benchmarks read it.
find_package(DCMTK REQUIRED CONFIG)
target_link_libraries(velkora_vr_bench PRIVATE DCMTK::dcmdata)
target_compile_definitions(velkora_vr_bench PRIVATE VELKORA_BENCH_DEFAULT_PHANTOM_DIR="${CMAKE_BINARY_DIR}/phantom/default")
