# The simulated phone's own parts: its state on a new device (create hook), the status summary,
# the platform's OS services library "OSSVCS.DLL" and mail program "tmail.exe" (built into bin/
# and copied into "\Windows" of every new device), and the `cedevice status` / `phone` commands.

# OSSVCS.DLL keeps its copy of the platform code to itself: only its exports are visible.
add_library(ossvcs SHARED ${CMAKE_CURRENT_LIST_DIR}/ossvcs_exports.cpp)
set_target_properties(ossvcs PROPERTIES PREFIX "" OUTPUT_NAME "OSSVCS" SUFFIX ".DLL"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(ossvcs PRIVATE orlavo_phone ${CMAKE_DL_LIBS})
target_link_options(ossvcs PRIVATE -Wl,--exclude-libs,ALL -Wl,-Bsymbolic)

add_library(orlavo_mail_transmit STATIC ${CMAKE_CURRENT_LIST_DIR}/mail_transmit.cpp)
target_include_directories(orlavo_mail_transmit PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_mail_transmit PUBLIC orlavo_phone nlohmann_json::nlohmann_json)

add_executable(tmail ${CMAKE_CURRENT_LIST_DIR}/tmail_main.cpp)
set_target_properties(tmail PROPERTIES OUTPUT_NAME "tmail.exe")
target_link_libraries(tmail PRIVATE orlavo_mail_transmit orlavo_services)
if(NOT ORLAVO_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "fsanitize")
  # The runner starts the mail program right after queueing a message, and the message counts as
  # sent once the mail program has logged it: as for the runner, the C++ run-time linked in saves
  # the dynamic loader's binding of thousands of symbols at every start.
  target_link_options(tmail PRIVATE -static-libstdc++ -static-libgcc)
endif()

add_library(orlavo_device_phone STATIC
  ${CMAKE_CURRENT_LIST_DIR}/phone_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/phone_status.cpp)
target_include_directories(orlavo_device_phone PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_device_phone PUBLIC orlavo_phone nlohmann_json::nlohmann_json)
# Where a new device's platform files come from when they are not beside the running program.
target_compile_definitions(orlavo_device_phone PRIVATE
  ORLAVO_PHONE_FILES_DIR="$<TARGET_FILE_DIR:tmail>")
add_dependencies(orlavo_device_phone ossvcs tmail peghelp)

target_link_libraries(orlavo_device_base PUBLIC orlavo_device_phone)
target_link_libraries(cedevice PRIVATE orlavo_device_phone)
