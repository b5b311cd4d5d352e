# The phone's services over the phone state in device.db: radio interface, telephony line and SIM,
# SMS, messaging store, wireless devices and Bluetooth, sound, contacts; each logs what it changes.
add_library(orlavo_phone STATIC
  ${CMAKE_CURRENT_LIST_DIR}/phone_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/radio_interface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/telephony.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wireless_devices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bluetooth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/os_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/contacts.cpp)
target_include_directories(orlavo_phone PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_phone
  PUBLIC orlavo_registry orlavo_device_fs Threads::Threads
  PRIVATE PkgConfig::SODIUM)
target_link_libraries(orlavo_platform INTERFACE orlavo_phone)
