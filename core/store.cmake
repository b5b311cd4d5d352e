# The event record in its two layers, the store file format, the event lists and the engine's own
# reader of the store; the byte and file I/O they share.
add_library(orlavo_store STATIC
  ${CMAKE_CURRENT_LIST_DIR}/byte_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_replace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/storage_item.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orv_item.cpp
  ${CMAKE_CURRENT_LIST_DIR}/storage_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orv_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_repair.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_read.cpp)
target_include_directories(orlavo_store PUBLIC ${CMAKE_SOURCE_DIR})
# The event list reads the time from the device clock it is given.
target_link_libraries(orlavo_store PUBLIC orlavo_platform_base orlavo_device)
target_link_libraries(orlavo_core INTERFACE orlavo_store)
