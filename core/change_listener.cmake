# The editor's side of the runner's write-back: the change listener thread and the event list it
# shares with the editor's main thread.
add_library(orlavo_change_listener STATIC
  ${CMAKE_CURRENT_LIST_DIR}/shared_event_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stored_run_states.cpp
  ${CMAKE_CURRENT_LIST_DIR}/change_listener.cpp)
target_include_directories(orlavo_change_listener PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_change_listener
  PUBLIC orlavo_locked_store orlavo_store orlavo_ipc orlavo_device_fs Threads::Threads)
target_link_libraries(orlavo_core INTERFACE orlavo_change_listener)
