# Registry reads and writes per second on a device's device.db.
add_executable(orlavo_registry_bench ${CMAKE_CURRENT_LIST_DIR}/registry_bench.cpp)
target_link_libraries(orlavo_registry_bench PRIVATE orlavo_registry benchmark::benchmark)
