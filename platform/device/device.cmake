# The Device handle: a program's root, its device.db connection with the registry, the device
# clock and the test fault knobs, above the files and store layers; notify, phone and the process
# start take it.
add_library(orlavo_device STATIC
  ${CMAKE_CURRENT_LIST_DIR}/device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_clock.cpp)
target_include_directories(orlavo_device PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_device PUBLIC orlavo_registry orlavo_device_fs orlavo_platform_base)
target_link_libraries(orlavo_platform INTERFACE orlavo_device)
