# The phone's help viewer "\Windows\peghelp.exe": a text browser that opens a help file of the
# device at an anchor. Built into bin/ and copied into "\Windows" of every new device with the
# phone's other programs (phone/phone_device.h).
add_library(orlavo_help_viewer STATIC
  ${CMAKE_CURRENT_LIST_DIR}/help_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_window.h)
set_target_properties(orlavo_help_viewer PROPERTIES AUTOMOC ON)
target_include_directories(orlavo_help_viewer PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_help_viewer PUBLIC orlavo_ui orlavo_device_fs orlavo_device)

add_executable(peghelp ${CMAKE_CURRENT_LIST_DIR}/peghelp_main.cpp)
set_target_properties(peghelp PROPERTIES OUTPUT_NAME "peghelp.exe")
target_link_libraries(peghelp PRIVATE orlavo_help_viewer)
