# The action and occurrence summaries of an event, shared by the editor and the tools.
add_library(orlavo_summary STATIC ${CMAKE_CURRENT_LIST_DIR}/event_summary.cpp)
target_include_directories(orlavo_summary PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_summary PUBLIC orlavo_services orlavo_store)
target_link_libraries(orlavo_core INTERFACE orlavo_summary)
