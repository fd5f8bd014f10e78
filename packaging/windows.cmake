# The Windows zip: `cpack -G ZIP` in a Windows build gives zwirbelhut-VERSION-win64.zip with
# zwirb.exe, the manual as text, German (ZWIRB.TXT) and English (ZWIRB-EN.TXT), each made from
# its page's common and Windows text by groff, UTF-8 with a byte-order mark and CR LF, the steps
# that install it, German (INSTALL.TXT) and English (INSTALL-EN.TXT), in the same form, and the
# licence (LICENSE.TXT, CR LF), in one folder. Included by the top CMakeLists for a Windows build.

find_program(ZWIRB_GROFF groff REQUIRED)
set(ZWIRB_MANUAL_TEXTS "")
foreach(pair "zwirb.1;ZWIRB.TXT" "zwirb.en.1;ZWIRB-EN.TXT")
  list(GET pair 0 page)
  list(GET pair 1 text)
  set(windowsPage ${CMAKE_BINARY_DIR}/manual/${page})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${text}
    COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_SOURCE_DIR}/packaging/${page} -DSYSTEM=windows -DOUT=${windowsPage}
            -P ${CMAKE_SOURCE_DIR}/packaging/manual_for.cmake
    COMMAND ${CMAKE_COMMAND} -DGROFF=${ZWIRB_GROFF} -DPAGE=${windowsPage} -DOUT=${CMAKE_BINARY_DIR}/${text}
            -P ${CMAKE_SOURCE_DIR}/packaging/manual_text.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${page} ${CMAKE_SOURCE_DIR}/packaging/manual_for.cmake
            ${CMAKE_SOURCE_DIR}/packaging/manual_text.cmake
    COMMENT "The manual as text for Windows: ${text}")
  list(APPEND ZWIRB_MANUAL_TEXTS ${CMAKE_BINARY_DIR}/${text})
endforeach()
add_custom_target(zwirb_manual_text ALL DEPENDS ${ZWIRB_MANUAL_TEXTS})
install(FILES ${ZWIRB_MANUAL_TEXTS} DESTINATION .)

# The install steps, naming the zip's folder of this version.
string(ASCII 239 187 191 ZWIRB_BYTE_ORDER_MARK)
set(ZWIRB_INSTALL_TEXTS "")
foreach(text INSTALL.TXT INSTALL-EN.TXT)
  set(source ${CMAKE_SOURCE_DIR}/packaging/${text}.in)
  file(READ ${source} ZWIRB_STEPS)
  string(CONFIGURE "${ZWIRB_STEPS}" ZWIRB_STEPS @ONLY)
  string(REPLACE "\n" "\r\n" ZWIRB_STEPS "${ZWIRB_STEPS}")
  file(WRITE ${CMAKE_BINARY_DIR}/${text} "${ZWIRB_BYTE_ORDER_MARK}${ZWIRB_STEPS}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  list(APPEND ZWIRB_INSTALL_TEXTS ${CMAKE_BINARY_DIR}/${text})
endforeach()
install(FILES ${ZWIRB_INSTALL_TEXTS} DESTINATION .)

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
