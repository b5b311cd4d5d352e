# Our occurrence rules against libical's recurrence iterator for the same rules, in one run
# (libical is found once for the whole project: orlavoctl's export uses it too).
add_executable(orlavo_ical_compare_bench ${CMAKE_CURRENT_LIST_DIR}/ical_compare_bench.cpp)
target_link_libraries(orlavo_ical_compare_bench PRIVATE orlavo_rules orlavo_store PkgConfig::ICAL)
set_target_properties(orlavo_ical_compare_bench PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
