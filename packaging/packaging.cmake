# Installation beyond the program itself, and the Debian package: the German manual page goes
# to share/man/man1; `cpack -G DEB` builds the package zwirbelhut from what cmake --install
# puts in place (zwirb and this page, never the test decoder). Included by the top CMakeLists.

include(GNUInstallDirs)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/zwirb.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME zwirbelhut)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zwirbelhut developers <zwirbelhut@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "batch front end to the 7PLUS coder for packet-radio operators")
set(CPACK_PACKAGE_DESCRIPTION
    "zwirb drives the 7PLUS coder (7plus) over the files of the current directory: it applies
correction files to their parts, decodes every set and single-part file, can first extract
parts from mail text files, deletes the sources of successful decodes on request, asks its
questions in German and ends with a report and an exit status.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
find_program(ZWIRB_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZWIRB_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
endif()
set(CPACK_GENERATOR DEB)
include(CPack)

# The installed tree and the package hold what they should, and the page renders cleanly.
if(ZWIRB_TESTS)
  add_test(NAME install_tree_and_manual_page
           COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/check_install.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install_tree_and_manual_page PROPERTIES
                       SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS install)
endif()
