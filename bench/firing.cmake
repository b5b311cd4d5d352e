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
add_executable(orlavo_firing_bench ${CMAKE_CURRENT_LIST_DIR}/firing_bench.cpp)
target_link_libraries(orlavo_firing_bench PRIVATE
  orlavo_locked_store orlavo_store orlavo_device_fs orlavo_registry)
set_target_properties(bench_first_action orlavo_firing_bench PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
target_compile_definitions(orlavo_firing_bench PRIVATE
  CEDEVICE="$<TARGET_FILE:cedevice>"
  PACKAGE_FOLDER="${CMAKE_BINARY_DIR}/bin"
  TICK_PROGRAM="$<TARGET_FILE:service_bench_program>"
  FIRST_ACTION_PROGRAM="$<TARGET_FILE:bench_first_action>")
add_dependencies(orlavo_firing_bench cedevice service_bench_program bench_first_action)
# The package `cedevice install` takes from bin/.
foreach(deliverable orlavo_util orlavo_engine quillon_setup quillon_check orlavo_custom_tool_program
                    orlavo_package_resources)
  if(TARGET ${deliverable})
    add_dependencies(orlavo_firing_bench ${deliverable})
  endif()
endforeach()
