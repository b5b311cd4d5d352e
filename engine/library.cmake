# The engine library "Orlavo.dll": identity from its own path, the worker thread and its
# recalculation, the notification arming and the queries. orlavo_engine_core holds everything but
# the entry points, so that tests can reach the parts; the shared library adds the entry points
# and links every static library it needs into itself.
add_library(orlavo_engine_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/engine_identity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/active_value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trigger_arguments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notification_arming.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recalculation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/request_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_worker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/active_events.cpp)
target_include_directories(orlavo_engine_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_engine_core
  PUBLIC orlavo_rules orlavo_locked_store orlavo_store orlavo_settings orlavo_services
         orlavo_notifications orlavo_device orlavo_registry orlavo_ipc orlavo_device_fs
         orlavo_platform_base
         Threads::Threads ${CMAKE_DL_LIBS})
set_target_properties(orlavo_engine_core PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

add_library(orlavo_engine SHARED ${CMAKE_CURRENT_LIST_DIR}/engine_library.cpp)
target_link_libraries(orlavo_engine PRIVATE orlavo_engine_core)
# Only the exports leave the library (the version script), so no other module ever binds to the
# library's copies of the core and the platform, and an unload really unloads it.
target_link_options(orlavo_engine PRIVATE
  -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/orlavo_engine.map -Wl,--exclude-libs,ALL)
if(NOT ORLAVO_SANITIZE)
  # The sanitizers' run-time comes with the program, not with the library.
  target_link_options(orlavo_engine PRIVATE -Wl,--no-undefined)
  # Its own copy of the C++ run-time, hidden by the version script: loading the library then binds
  # few symbols, which a runner pays before its first action. Nothing of the C++ run-time crosses
  # the exports, and SQLite stays shared with the program. Not with sanitizer flags (the fuzz
  # build), whose run-time wants the shared one.
  if(NOT CMAKE_CXX_FLAGS MATCHES "fsanitize")
    target_link_options(orlavo_engine PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endif()
set_property(TARGET orlavo_engine APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/orlavo_engine.map)
set_target_properties(orlavo_engine PROPERTIES
  PREFIX "" OUTPUT_NAME Orlavo SUFFIX ".dll"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
