# The occurrence rules and the active set: events per second.
add_executable(rules_bench ${CMAKE_CURRENT_LIST_DIR}/rules_bench.cpp)
target_link_libraries(rules_bench PRIVATE orlavo_rules orlavo_store benchmark::benchmark)
