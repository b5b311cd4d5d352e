# The runner OrlavoUtil.exe: the main pass, due-event selection, program launch, restart, SIM
# settings and the run-state write-back. The phone actions come from orlavo_runner_actions.
add_library(orlavo_runner STATIC
  ${CMAKE_CURRENT_LIST_DIR}/action_queues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/early_fire.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_outcome.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_binding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/get_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_pass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/restart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/write_back.cpp)
target_include_directories(orlavo_runner PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_runner
  PUBLIC orlavo_runner_actions orlavo_test_run orlavo_locked_store orlavo_settings orlavo_services orlavo_store
         orlavo_notifications orlavo_registry orlavo_ipc orlavo_device_fs orlavo_platform_base)

add_executable(orlavo_util ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(orlavo_util PRIVATE orlavo_runner)
set_target_properties(orlavo_util PROPERTIES OUTPUT_NAME "OrlavoUtil" SUFFIX ".exe")
if(NOT ORLAVO_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "fsanitize")
  # The runner is started for every due event and must reach its first action soon: with the C++
  # run-time linked in, the dynamic loader binds a few hundred symbols instead of thousands, which
  # took milliseconds of every start. SQLite stays a shared library: a second copy of it in one
  # process (the runner's and Orlavo.dll's) would release the other's file locks. The sanitizers
  # need the shared run-time.
  target_link_options(orlavo_util PRIVATE -static-libstdc++ -static-libgcc)
endif()
