# The phone's shell for the programs with windows (the editor, the help viewer), on Qt 6 Widgets:
# soft-key bar, full-screen dialog, message box, wait cursor, contact chooser, the single instance
# of a program across the device's processes, and the screen's size and density. Its own library,
# kept out of orlavo_platform so that the programs without windows do not link Qt.
add_library(orlavo_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/soft_key_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/full_screen_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wait_cursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/contact_chooser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/contact_chooser.h
  ${CMAKE_CURRENT_LIST_DIR}/soft_key_bar.h
  ${CMAKE_CURRENT_LIST_DIR}/full_screen_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/single_instance.h)
set_target_properties(orlavo_ui PROPERTIES AUTOMOC ON)
target_include_directories(orlavo_ui PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orlavo_ui PUBLIC orlavo_device orlavo_ipc orlavo_registry orlavo_phone
                                       Qt6::Widgets)
