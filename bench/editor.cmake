# The editor's list: sorting 10,000 events and painting one screen of rows, on the offscreen
# platform.
add_executable(orlavo_editor_bench ${CMAKE_CURRENT_LIST_DIR}/editor_bench.cpp)
target_link_libraries(orlavo_editor_bench PRIVATE orlavo_editor_window orlavo_test_support)
