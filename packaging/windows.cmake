# The Windows zip: `cpack -G ZIP` in a Windows build gives zwirbelhut-VERSION-win64.zip with
# zwirb.exe, the German manual as text (ZWIRB.TXT, UTF-8 with CR LF, made from the manual
# page by groff) and the licence (LICENSE.TXT, CR LF), in one folder. Included by the top CMakeLists for a Windows build.

find_program(ZWIRB_GROFF groff REQUIRED)
set(ZWIRB_MANUAL_TEXT ${CMAKE_BINARY_DIR}/ZWIRB.TXT)
add_custom_command(OUTPUT ${ZWIRB_MANUAL_TEXT}
  COMMAND ${CMAKE_COMMAND} -DGROFF=${ZWIRB_GROFF} -DPAGE=${CMAKE_SOURCE_DIR}/packaging/zwirb.1
          -DOUT=${ZWIRB_MANUAL_TEXT} -P ${CMAKE_SOURCE_DIR}/packaging/manual_text.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/zwirb.1 ${CMAKE_SOURCE_DIR}/packaging/manual_text.cmake
  COMMENT "The manual as text for Windows")
add_custom_target(zwirb_manual_text ALL DEPENDS ${ZWIRB_MANUAL_TEXT})
install(FILES ${ZWIRB_MANUAL_TEXT} DESTINATION .)

# The licence with the line ends of Windows, so Notepad of Windows 7 shows it whole.
set(ZWIRB_LICENCE_TEXT ${CMAKE_BINARY_DIR}/LICENSE.TXT)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE ZWIRB_LICENCE)
string(REPLACE "\n" "\r\n" ZWIRB_LICENCE "${ZWIRB_LICENCE}")
file(WRITE ${ZWIRB_LICENCE_TEXT} "${ZWIRB_LICENCE}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
install(FILES ${ZWIRB_LICENCE_TEXT} DESTINATION .)

set(CPACK_PACKAGE_NAME zwirbelhut)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME zwirbelhut-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_GENERATOR ZIP)
include(CPack)

# The zip holds what it should, and only that.
if(ZWIRB_TESTS)
  add_test(NAME win32.zip_package
           COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/check_windows_zip.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(win32.zip_package PROPERTIES TIMEOUT 300 LABELS install)
endif()
