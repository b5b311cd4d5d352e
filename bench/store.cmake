# Load and save of a large store: events per second through the file and in memory.
add_executable(orlavo_store_bench ${CMAKE_CURRENT_LIST_DIR}/store_bench.cpp)
target_link_libraries(orlavo_store_bench PRIVATE orlavo_store benchmark::benchmark)
