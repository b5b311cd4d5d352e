# Firing lateness of the device service: median and p99 over time notifications 200 ms apart.
# The program the notifications start is no program a device installs, so it stays out of bin/.
add_executable(service_bench_program ${CMAKE_CURRENT_LIST_DIR}/service_bench_program.cpp)
set_target_properties(service_bench_program PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
add_executable(orlavo_service_bench ${CMAKE_CURRENT_LIST_DIR}/service_bench.cpp)
target_link_libraries(orlavo_service_bench PRIVATE orlavo_notifications)
target_compile_definitions(orlavo_service_bench PRIVATE
  CEDEVICE="$<TARGET_FILE:cedevice>"
  BENCH_PROGRAM="$<TARGET_FILE:service_bench_program>")
add_dependencies(orlavo_service_bench cedevice service_bench_program)
