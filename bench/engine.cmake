# The engine library's recalculation: from CalculateEvents until both triggers are armed, for
# stores of 1,000 and 100,000 events.
add_executable(orlavo_engine_bench ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp)
target_link_libraries(orlavo_engine_bench PRIVATE
  orlavo_store orlavo_registry orlavo_ipc orlavo_device_fs benchmark::benchmark)
target_compile_definitions(orlavo_engine_bench PRIVATE
  ENGINE_LIBRARY="$<TARGET_FILE:orlavo_engine>")
add_dependencies(orlavo_engine_bench orlavo_engine)
