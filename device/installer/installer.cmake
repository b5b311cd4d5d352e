# The device's application installer behind `cedevice install` and `cedevice uninstall`.
add_library(orlavo_app_installer STATIC
  ${CMAKE_CURRENT_LIST_DIR}/app_installer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_transaction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/package_manifest.cpp)
target_include_directories(orlavo_app_installer PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_app_installer PUBLIC orlavo_registry orlavo_device_fs)
target_link_libraries(cedevice PRIVATE orlavo_app_installer)
