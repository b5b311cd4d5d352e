# The editor's list: sorting 10,000 events and painting one screen of rows, on the offscreen
# platform.
add_executable(orlavo_editor_bench ${CMAKE_CURRENT_LIST_DIR}/editor_bench.cpp)
target_link_libraries(orlavo_editor_bench PRIVATE orlavo_editor_window orlavo_test_support)

# The editor's start to its first painted list, against a plain Qt Widgets list.
add_executable(orlavo_editor_start_probe ${CMAKE_CURRENT_LIST_DIR}/editor_start_probe.cpp)
target_link_libraries(orlavo_editor_start_probe PRIVATE orlavo_editor_window)
add_executable(orlavo_trivial_qt_program ${CMAKE_CURRENT_LIST_DIR}/trivial_qt_program.cpp)
target_link_libraries(orlavo_trivial_qt_program PRIVATE orlavo_ui Qt6::Widgets)
add_executable(orlavo_editor_start_bench ${CMAKE_CURRENT_LIST_DIR}/editor_start_bench.cpp)
target_link_libraries(orlavo_editor_start_bench PRIVATE orlavo_store)
target_compile_definitions(orlavo_editor_start_bench PRIVATE
  CEDEVICE="$<TARGET_FILE:cedevice>" BIN_DIR="${CMAKE_BINARY_DIR}/bin"
  START_PROBE="$<TARGET_FILE:orlavo_editor_start_probe>"
  TRIVIAL_QT="$<TARGET_FILE:orlavo_trivial_qt_program>")
add_dependencies(orlavo_editor_start_bench cedevice orlavo_editor_start_probe
                 orlavo_trivial_qt_program orlavo_package_resources)
