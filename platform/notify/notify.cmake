# The notification database in device.db, and the channel to the device service that fires its
# entries and carries out reboots.
add_library(orlavo_notifications STATIC
  ${CMAKE_CURRENT_LIST_DIR}/notifications.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notification_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notification_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reboot.cpp)
target_include_directories(orlavo_notifications PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_notifications PUBLIC orlavo_device orlavo_registry orlavo_device_fs)
target_link_libraries(orlavo_platform INTERFACE orlavo_notifications)
