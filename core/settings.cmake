# Registry access by path string and the product's settings (the SIM PIN sealed), the program's
# own folder with file tests and the help viewer, and loading the language texts.
add_library(orlavo_settings STATIC
  ${CMAKE_CURRENT_LIST_DIR}/registry_access.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim_pin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/language_load.cpp)
target_include_directories(orlavo_settings PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_settings
  PUBLIC orlavo_services orlavo_store orlavo_registry orlavo_device orlavo_device_fs
  PRIVATE PkgConfig::SODIUM)
target_link_libraries(orlavo_core INTERFACE orlavo_settings)
