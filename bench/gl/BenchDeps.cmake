# The mesh queries compete with VTK's own enclosed-point and locator queries.
find_package(VTK REQUIRED COMPONENTS CommonCore CommonDataModel FiltersCore FiltersModeling FiltersSources)
target_link_libraries(velkora_gl_bench PRIVATE ${VTK_LIBRARIES})
