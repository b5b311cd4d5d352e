# Named mutexes and events shared between the device's processes, and in-process thread queues.
add_library(orlavo_ipc STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ipc_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipc_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/named_mutex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mutex_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mutex_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/named_event.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manual_reset_event.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_queue.cpp)
target_include_directories(orlavo_ipc PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_ipc PUBLIC Threads::Threads ${CMAKE_DL_LIBS} PRIVATE PkgConfig::SODIUM)
target_link_libraries(orlavo_platform INTERFACE orlavo_ipc)
