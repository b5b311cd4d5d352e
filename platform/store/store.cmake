# device.db and what the platform keeps in it: the registry, the device clock, locale and screen
# values, the device log; and the device key that seals user secrets.
add_library(orlavo_registry STATIC
  ${CMAKE_CURRENT_LIST_DIR}/device_db.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_protection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_log.cpp)
target_include_directories(orlavo_registry PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_registry
  PUBLIC orlavo_platform_base SQLite::SQLite3 nlohmann_json::nlohmann_json
  PRIVATE PkgConfig::SODIUM)
target_link_libraries(orlavo_platform INTERFACE orlavo_registry)
