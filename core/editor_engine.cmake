# The editor's binding of the engine library: both exports looked up at start.
add_library(orlavo_editor_engine STATIC ${CMAKE_CURRENT_LIST_DIR}/editor_engine.cpp)
target_include_directories(orlavo_editor_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_editor_engine PUBLIC orlavo_store orlavo_device_fs orlavo_platform_base)
target_link_libraries(orlavo_core INTERFACE orlavo_editor_engine)
