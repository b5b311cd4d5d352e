# The runner's actions on the phone: radio interface (call forwarding, GPRS), flight mode,
# Bluetooth and Wi-Fi, sound profile and notification sound, SMS (runner/orv_sms).
add_library(orlavo_runner_actions STATIC
  ${CMAKE_CURRENT_LIST_DIR}/action_pause.cpp
  ${CMAKE_CURRENT_LIST_DIR}/radio_layer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flight_mode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wireless_switches.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orv_sms/recipients.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orv_sms/sms_sender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orv_sms/mapi_sender.cpp)
target_include_directories(orlavo_runner_actions PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_runner_actions PUBLIC orlavo_phone orlavo_settings orlavo_store)
