# Message boxes of the programs without a window, written to standard error.
add_library(orlavo_message_box STATIC ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp)
target_include_directories(orlavo_message_box PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_message_box PUBLIC orlavo_platform_base)
target_link_libraries(orlavo_platform INTERFACE orlavo_message_box)
