# Device root, device paths, module paths, files, processes and libraries.
add_library(orlavo_device_fs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/private_root.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/child_reaper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spawn_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library.cpp)
target_include_directories(orlavo_device_fs PUBLIC ${CMAKE_SOURCE_DIR})
# The process start takes the Device it writes each start to the device log of, and the Device
# finds its root with this layer's paths: the two static libraries need each other.
target_link_libraries(orlavo_device_fs PUBLIC orlavo_platform_base orlavo_device Threads::Threads
  ${CMAKE_DL_LIBS} PRIVATE orlavo_registry)
target_link_libraries(orlavo_platform INTERFACE orlavo_device_fs)
# File versions: getFileVersion() reads a program's version from an ELF note that
# orlavo_file_version() adds to the program's own sources.
add_library(orlavo_file_version STATIC ${CMAKE_CURRENT_LIST_DIR}/file_version.cpp)
target_include_directories(orlavo_file_version PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_file_version PUBLIC orlavo_device_fs)
target_link_libraries(orlavo_platform INTERFACE orlavo_file_version)

# orlavo_file_version(<target> [VERSION major[.minor[.build[.revision]]]]): gives a program or
# shared library its file version, the project's version unless told otherwise (tests build one
# program with several versions). Missing parts are 0; each part is at most 65535.
function(orlavo_file_version target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "VERSION" "")
  set(version "${arg_VERSION}")
  if(version STREQUAL "")
    set(version "${PROJECT_VERSION}")
  endif()
  if(NOT version MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
    message(FATAL_ERROR "orlavo_file_version(${target}): '${version}' is not major.minor.build.revision")
  endif()
  string(REPLACE "." ";" parts "${version}")
  list(LENGTH parts count)
  while(count LESS 4)
    list(APPEND parts 0)
    math(EXPR count "${count} + 1")
  endwhile()
  foreach(part IN LISTS parts)
    if(part GREATER 65535)
      message(FATAL_ERROR "orlavo_file_version(${target}): ${part} in '${version}' exceeds 65535")
    endif()
  endforeach()
  list(GET parts 0 FILE_VERSION_MAJOR)
  list(GET parts 1 FILE_VERSION_MINOR)
  list(GET parts 2 FILE_VERSION_BUILD)
  list(GET parts 3 FILE_VERSION_REVISION)
  set(source "${CMAKE_BINARY_DIR}/file_versions/${target}.cpp")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/file_version_note.cpp.in" "${source}" @ONLY)
  target_sources(${target} PRIVATE "${source}")
  set_property(TARGET ${target} PROPERTY ORLAVO_FILE_VERSION "${version}")
endfunction()
