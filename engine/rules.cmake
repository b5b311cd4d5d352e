# The occurrence rules, the active set and the single-event query: pure calculation on the schedule
# layer of the record, shared by the engine library and the command-line tool.
add_library(orlavo_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/occurrence_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/active_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/next_event_query.cpp
  ${CMAKE_CURRENT_LIST_DIR}/following_occurrences.cpp)
target_include_directories(orlavo_rules PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_rules PUBLIC orlavo_platform_base)
