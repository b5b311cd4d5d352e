# The device service (boot, notifications, reboots) and its `cedevice` commands: start, stop, run,
# reboot, notifications.
add_library(orlavo_device_service STATIC
  ${CMAKE_CURRENT_LIST_DIR}/device_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_listener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/request_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_launch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/child_processes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_shortcut.cpp
  ${CMAKE_CURRENT_LIST_DIR}/boot_count.cpp)
target_include_directories(orlavo_device_service PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_device_service PUBLIC orlavo_platform nlohmann_json::nlohmann_json)
target_link_libraries(cedevice PRIVATE orlavo_device_service)
