# Locked access to the store shared by editor, runner and engine: the store's identity and file
# mutex, locked load and save with conversion of the older format, the run-state write-back and
# refresh, the journal of performed occurrences, and the engine's locked reading.
add_library(orlavo_locked_store STATIC
  ${CMAKE_CURRENT_LIST_DIR}/store_identity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locked_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/performed_journal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_state_write.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaded_store_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locked_engine_store.cpp)
target_include_directories(orlavo_locked_store PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_locked_store
  PUBLIC orlavo_store orlavo_ipc orlavo_device_fs orlavo_registry orlavo_platform_base)
target_link_libraries(orlavo_core INTERFACE orlavo_locked_store)
