# Cross-process hand-off of a named mutex and wake of a named event: median and p99 latencies.
add_executable(orlavo_ipc_bench ${CMAKE_CURRENT_LIST_DIR}/ipc_bench.cpp)
target_link_libraries(orlavo_ipc_bench PRIVATE orlavo_ipc)
