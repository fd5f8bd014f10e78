# Installation beyond the program itself, and the Debian package. cmake --install puts in place
# bin/zwirb, the English catalog (share/locale/en/LC_MESSAGES/zwirbelhut.mo), the English
# manual page (share/man/man1/zwirb.1.gz), the German one
# (share/man/de/man1/zwirb.1.gz), the copyright and changelog.gz under share/doc/zwirbelhut, and
# the user unit lib/systemd/user/zwirb@.service;
# `cpack -G DEB` packs exactly that into the package zwirbelhut, never the test decoder.
# Included by the top CMakeLists after the program's targets.

include(GNUInstallDirs)
include(CheckPIESupported)

# Who answers for the package. The default names no person and passes Debian's checks; a
# packager sets a real one: cmake -DZWIRB_PACKAGE_MAINTAINER="Name <address>" ...
set(ZWIRB_PACKAGE_MAINTAINER "Zwirbelhut packagers <packagers@zwirbelhut.invalid>"
    CACHE STRING "Maintainer of the Debian package, as: Name <mail address>")

# What a distribution asks of a released binary: position independent, a stack protector,
# fortified libc calls (these need an optimising build), and relocations made read-only at start.
# Left out under the sanitizers, which bring their own checks.
if(NOT ZWIRB_SANITIZE)
  check_pie_supported(LANGUAGES CXX)
  foreach(target zwirb_logic zwirb_platform_posix zwirb)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${target} PRIVATE -fstack-protector-strong
      $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
  endforeach()
  target_link_options(zwirb PRIVATE -Wl,-z,relro -Wl,-z,now)
endif()

# A stripped install (cmake --install --strip, and the package) also drops the compilers'
# version notes in .comment, as Debian's own packaging tools do; runs after bin/zwirb is in place.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zwirb\"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR \"could not remove .comment from zwirb\")
    endif()
  endif()")

# Manual pages and the changelog are installed as `gzip -9n` makes them: the best compression,
# and neither name nor time stamp inside, so every build gives the same bytes.
find_program(ZWIRB_GZIP gzip REQUIRED)
set(ZWIRB_DOC_DIR ${CMAKE_BINARY_DIR}/packaging)
function(zwirb_gzip input output)
  get_filename_component(dir ${output} DIRECTORY)
  get_filename_component(name ${output} NAME_WLE)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${input} ${dir}/${name}
    COMMAND ${ZWIRB_GZIP} -9nf ${dir}/${name}
    DEPENDS ${input}
    VERBATIM)
endfunction()
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${ZWIRB_DOC_DIR}/source/changelog @ONLY)
# The pages hold the text of every system; Linux gets its own sections.
foreach(page zwirb.1 zwirb.en.1)
  add_custom_command(OUTPUT ${ZWIRB_DOC_DIR}/source/${page}
    COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_SOURCE_DIR}/packaging/${page} -DSYSTEM=linux
            -DOUT=${ZWIRB_DOC_DIR}/source/${page} -P ${CMAKE_SOURCE_DIR}/packaging/manual_for.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${page} ${CMAKE_SOURCE_DIR}/packaging/manual_for.cmake
    VERBATIM)
endforeach()
zwirb_gzip(${ZWIRB_DOC_DIR}/source/zwirb.en.1 ${ZWIRB_DOC_DIR}/man/en/zwirb.1.gz)
zwirb_gzip(${ZWIRB_DOC_DIR}/source/zwirb.1 ${ZWIRB_DOC_DIR}/man/de/zwirb.1.gz)
zwirb_gzip(${ZWIRB_DOC_DIR}/source/changelog ${ZWIRB_DOC_DIR}/doc/changelog.gz)
add_custom_target(zwirb_docs ALL DEPENDS
  ${ZWIRB_DOC_DIR}/man/en/zwirb.1.gz ${ZWIRB_DOC_DIR}/man/de/zwirb.1.gz
  ${ZWIRB_DOC_DIR}/doc/changelog.gz)

install(FILES ${ZWIRB_DOC_DIR}/man/en/zwirb.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ZWIRB_DOC_DIR}/man/de/zwirb.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
install(FILES ${ZWIRB_CATALOG} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/en/LC_MESSAGES)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${ZWIRB_DOC_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The watch as a systemd user service, one instance per folder (zwirb@.service).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/zwirb@.service DESTINATION lib/systemd/user)

set(CPACK_PACKAGE_NAME zwirbelhut)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZWIRB_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZWIRB_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "batch front end to the 7PLUS coder for packet-radio operators")
# Each line of the long description stays within 80 columns, as Debian wants it.
set(CPACK_PACKAGE_DESCRIPTION
    "zwirb drives the 7PLUS coder (7plus) over the files of the current directory:
it applies correction files to their parts, decodes every set and single-part
file, can first extract parts from mail text files, deletes the sources of
successful decodes on request, asks its questions in German (in English where
the user's language is English) and ends with a report and an exit status.")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Directories the package creates get 0755 whatever the umask of the one who builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The package's architecture and dependencies: in a native build the build machine's, found by
# dpkg-shlibdeps; in a cross build (cmake/aarch64-linux-gnu.cmake, cmake/arm-linux-gnueabihf.cmake)
# the toolchain's Debian architecture, and dependencies worked out against the cross libraries
# when cpack runs (packaging/deb_depends.cmake).
if(CMAKE_CROSSCOMPILING)
  if(NOT ZWIRB_DEB_ARCH OR NOT ZWIRB_CROSS_SYSROOT)
    message(FATAL_ERROR "the toolchain file names no Debian architecture (ZWIRB_DEB_ARCH) or sysroot")
  endif()
  set(ZWIRB_PACKAGE_ARCH ${ZWIRB_DEB_ARCH})
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ZWIRB_DEB_ARCH})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_ZWIRB_PROGRAM ${CMAKE_BINARY_DIR}/zwirb)
  set(CPACK_ZWIRB_CROSS_LIBS ${ZWIRB_CROSS_SYSROOT}/lib)
  set(CPACK_ZWIRB_READELF ${CMAKE_READELF})
  set(CPACK_ZWIRB_WORK_DIR ${CMAKE_BINARY_DIR}/deb-depends)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/deb_depends.cmake)
else()
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE ZWIRB_PACKAGE_ARCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  find_program(ZWIRB_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(ZWIRB_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
  endif()
endif()
set(CPACK_GENERATOR DEB)
include(CPack)

# The installed tree and the package hold what they should, both pages render cleanly and say
# the same, and lintian, where installed, finds nothing to warn about. A cross build checks its
# package for its architecture, with the packaged program run under the emulator; the installed
# tree and the pages are the same for every architecture, and the native build checks them.
if(ZWIRB_TESTS AND CMAKE_CROSSCOMPILING)
  add_test(NAME package_${ZWIRB_PACKAGE_ARCH}
           COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/check_deb.sh ${CMAKE_BINARY_DIR} ${ZWIRB_PACKAGE_ARCH}
                   ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(package_${ZWIRB_PACKAGE_ARCH} PROPERTIES TIMEOUT 600 LABELS install)
elseif(ZWIRB_TESTS)
  add_test(NAME install_tree_manual_pages_and_package
           COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/check_install.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install_tree_manual_pages_and_package PROPERTIES
                       SKIP_RETURN_CODE 77 TIMEOUT 600 LABELS install)
  # The two languages say the same for each system, the Windows sections included.
  add_test(NAME manual_pages_per_system
           COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/check_manual_systems.sh ${CMAKE_SOURCE_DIR}/packaging)
  set_tests_properties(manual_pages_per_system PROPERTIES TIMEOUT 120 LABELS install)
endif()
