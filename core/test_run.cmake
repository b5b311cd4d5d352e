# The editor's test-run file: written by the editor, read and deleted by the runner.
add_library(orlavo_test_run STATIC ${CMAKE_CURRENT_LIST_DIR}/test_run_file.cpp)
target_include_directories(orlavo_test_run PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_test_run PUBLIC orlavo_store orlavo_device_fs orlavo_platform_base)
target_link_libraries(orlavo_core INTERFACE orlavo_test_run)
