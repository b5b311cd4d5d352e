# Common services that need no platform facility: language texts, locale-derived formats, text
# helpers, the runner's command-line lookup, the safe formatter and registry path strings.
add_library(orlavo_services STATIC
  ${CMAKE_CURRENT_LIST_DIR}/string_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locale_formats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/date_time_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decimal_number.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_path.cpp)
target_include_directories(orlavo_services PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_services PUBLIC orlavo_platform_base)
target_link_libraries(orlavo_core INTERFACE orlavo_services)
