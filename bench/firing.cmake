# End to end on a device with the product installed and the service running: firing lateness of
# once-events, and the runner's start-up to its first action against a trivial program. The
# programs the bench starts on the device are no programs a device installs, so they stay out of
# bin/.
add_executable(bench_first_action ${CMAKE_CURRENT_LIST_DIR}/first_action_program.cpp)
target_link_libraries(bench_first_action PRIVATE orlavo_device_fs)
# Linked as the runner is, so that the comparison shows the runner's own work.
if(NOT ORLAVO_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "fsanitize")
  target_link_options(bench_first_action PRIVATE -static-libstdc++ -static-libgcc)
endif()
# The device the end-to-end benchmarks make, install and start.
add_library(orlavo_bench_device STATIC ${CMAKE_CURRENT_LIST_DIR}/bench_device.cpp)
target_include_directories(orlavo_bench_device PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_bench_device PUBLIC
  orlavo_locked_store orlavo_store orlavo_device_fs orlavo_registry)
target_compile_definitions(orlavo_bench_device PRIVATE
  CEDEVICE="$<TARGET_FILE:cedevice>" PACKAGE_FOLDER="${CMAKE_BINARY_DIR}/bin")
add_executable(orlavo_firing_bench ${CMAKE_CURRENT_LIST_DIR}/firing_bench.cpp)
target_link_libraries(orlavo_firing_bench PRIVATE orlavo_bench_device)
set_target_properties(bench_first_action orlavo_firing_bench PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
target_compile_definitions(orlavo_firing_bench PRIVATE
  TICK_PROGRAM="$<TARGET_FILE:service_bench_program>"
  FIRST_ACTION_PROGRAM="$<TARGET_FILE:bench_first_action>")
add_dependencies(orlavo_firing_bench cedevice service_bench_program bench_first_action)
# Many due events: a runner pass with 32 against one with 1, and 1,000 at one time.
add_executable(orlavo_due_bench ${CMAKE_CURRENT_LIST_DIR}/due_bench.cpp)
target_link_libraries(orlavo_due_bench PRIVATE orlavo_bench_device orlavo_change_listener)
target_compile_definitions(orlavo_due_bench PRIVATE
  TICK_PROGRAM="$<TARGET_FILE:service_bench_program>"
  FIRST_ACTION_PROGRAM="$<TARGET_FILE:bench_first_action>")
add_dependencies(orlavo_due_bench cedevice service_bench_program bench_first_action)
# orlavoctl add and list --json on a large store.
add_executable(orlavo_cli_bench ${CMAKE_CURRENT_LIST_DIR}/cli_bench.cpp)
target_link_libraries(orlavo_cli_bench PRIVATE orlavo_bench_device)
target_compile_definitions(orlavo_cli_bench PRIVATE ORLAVOCTL="$<TARGET_FILE:orlavoctl>")
add_dependencies(orlavo_cli_bench cedevice orlavoctl)
# The package `cedevice install` takes from bin/.
foreach(deliverable orlavo_util orlavo_engine quillon_setup quillon_check orlavo_custom_tool_program
                    orlavo_package_resources)
  if(TARGET ${deliverable})
    add_dependencies(orlavo_firing_bench ${deliverable})
    add_dependencies(orlavo_due_bench ${deliverable})
    add_dependencies(orlavo_cli_bench ${deliverable})
  endif()
endforeach()
