# A zone's rule, read by the date library's POSIX zone; C++17 because that header clashes with
# C++20's <chrono>.
add_library(orlavo_zone_rule STATIC ${CMAKE_CURRENT_LIST_DIR}/zone_rule.cpp)
target_include_directories(orlavo_zone_rule PUBLIC ${CMAKE_SOURCE_DIR})
set_target_properties(orlavo_zone_rule PROPERTIES CXX_STANDARD 17)
target_link_libraries(orlavo_zone_rule PRIVATE date::date)

# device.db and what the platform keeps in it: the registry, the device clock, locale and screen
# values, the device log; and the device key that seals user secrets.
add_library(orlavo_registry STATIC
  ${CMAKE_CURRENT_LIST_DIR}/device_db.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_protection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/time_zone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_log.cpp)
target_include_directories(orlavo_registry PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_registry
  PUBLIC orlavo_platform_base SQLite::SQLite3 nlohmann_json::nlohmann_json
  PRIVATE PkgConfig::SODIUM orlavo_zone_rule)
target_link_libraries(orlavo_platform INTERFACE orlavo_registry)
