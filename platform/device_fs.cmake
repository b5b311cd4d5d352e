# Device root, device paths, module paths, files, processes and libraries.
add_library(orlavo_device_fs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/device_root.cpp
  ${CMAKE_CURRENT_LIST_DIR}/private_root.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spawn_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library.cpp)
target_include_directories(orlavo_device_fs PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_device_fs PUBLIC orlavo_platform_base Threads::Threads ${CMAKE_DL_LIBS}
  PRIVATE orlavo_registry)
target_link_libraries(orlavo_platform INTERFACE orlavo_device_fs)
